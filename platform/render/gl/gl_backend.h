// Pieces of the OpenGL renderer shared between its source files (never included outside gl/).
//
// GL object names are kept as `unsigned` (GLuint is unsigned int) and matrices as column-major
// float[16], so this header stays free of GL and math-library headers; the .cpp files convert.
// Every container here is cleared, not freed, between frames, so a steady scene draws without
// touching the heap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/math.h"
#include "platform/picture/texture.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/rect.h"
#include "platform/ui/text_layout.h"

namespace ck {
class Canvas;
class Log;
class Object;
class Scene;
class TextLabel;
}  // namespace ck

namespace ck::gl {

struct Mat4 {
    float m[16];
};

enum class Blend : std::uint8_t { Opaque, Alpha, Additive };

// One corner of a textured, coloured quad. Colours are straight alpha; the shader premultiplies.
struct QuadVertex {
    float x, y, z;
    float u, v;
    float r, g, b, a;
};

// A run of triangles drawn with one texture and one blend mode.
struct QuadBatch {
    unsigned texture = 0;
    bool alphaOnly = false;  // the font atlas: one channel of coverage
    Blend blend = Blend::Alpha;
    int first = 0;  // first vertex
    int count = 0;  // vertices
};

// CPU side of a frame's quads; uploaded to one buffer and drawn batch by batch.
class QuadBuffer {
public:
    void clear() {
        vertices.clear();
        batches.clear();
        split_ = true;
    }
    // The next quad starts a batch of its own (items drawn apart, e.g. after sorting).
    void split() { split_ = true; }
    // Appends the vertices of batch `b` of `from`, joining the last batch when it has the same
    // texture and blending and no split came between.
    void append(const QuadBuffer& from, const QuadBatch& b);
    // Corners in order around the quad.
    void quad(unsigned texture, bool alphaOnly, Blend blend, const QuadVertex& a,
              const QuadVertex& b, const QuadVertex& c, const QuadVertex& d);
    void triangle(unsigned texture, bool alphaOnly, Blend blend, const QuadVertex& a,
                  const QuadVertex& b, const QuadVertex& c);

    std::vector<QuadVertex> vertices;
    std::vector<QuadBatch> batches;

private:
    QuadBatch& batchFor(unsigned texture, bool alphaOnly, Blend blend, int vertexCount);
    bool split_ = true;
};

// Maps canvas units to output space: out = origin + ax·x + ay·y (screen pixels for screen
// canvases, world units for world canvases).
struct CanvasXform {
    Vec3 origin{};
    Vec3 ax{1, 0, 0};
    Vec3 ay{0, 1, 0};
    // Screen pixels per canvas unit when the canvas lies flat on the screen (ax, ay along the
    // pixel axes from a pixel-aligned origin); 0 in the 3D scene, where a unit has no fixed size.
    float pixelsPerUnit = 0;
    Vec3 at(float x, float y) const { return origin + ax * x + ay * y; }
};

// --- offscreen framebuffers (gl_targets.cpp) ---
// A frame is drawn into the multisampled target (or straight into the plain one without
// multisampling), resolved into the plain one, which keeps the finished picture for
// screenshots, and copied to the window's framebuffer.
class Targets {
public:
    Targets() = default;
    Targets(const Targets&) = delete;
    Targets& operator=(const Targets&) = delete;
    ~Targets() { release(); }
    // (Re)makes the targets when the size or the sample count changed. A multisampled target
    // the driver refuses falls back to none.
    void ensure(int width, int height, int samples);
    // Draws straight into framebuffer 0 from now on: no offscreen buffers, nothing to copy.
    void drawToWindow() { direct_ = true; }
    void bindForDrawing() const;
    // Resolves the drawing and copies it to framebuffer 0.
    void finish() const;
    // The finished picture, rows top first, alpha forced opaque.
    bool read(std::vector<Rgba8>& out, int& width, int& height) const;
    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

private:
    void release();
    unsigned msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
    unsigned fbo_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0, samples_ = 0, requested_ = -1;
    bool direct_ = false;
};

// --- GPU programs ---
struct MeshProgram {
    unsigned id = 0;
    int viewProj = -1, tex = -1, lightDir = -1, eye = -1, fogColor = -1, fogRange = -1;
};
// One shape as the mesh program reads it per instance (attribute locations 4 to 14).
struct MeshInstance {
    float model[16];
    float normal[9];
    float shape[4];  // scale of the unit mesh, then a capsule's straight half length
    float center[3];
    float color[4];
    float flags[2];  // lit, textured
};
constexpr int kFirstInstanceAttribute = 4;
// Points a shape's vertex array at instances starting `byteOffset` into the bound buffer.
void pointInstances(std::size_t byteOffset);
struct QuadProgram {
    unsigned id = 0;
    int viewProj = -1, tex = -1, alphaOnly = -1, alphaCut = -1;
};
// Both programs, compiled side by side; false with the reason in `error` if either fails.
bool buildPrograms(MeshProgram& mesh, QuadProgram& quad, std::string& error);
void destroyProgram(unsigned& id);

// --- shapes: unit meshes scaled in the vertex shader ---
struct ShapeMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
};
class Shapes {
public:
    Shapes() = default;
    Shapes(const Shapes&) = delete;
    Shapes& operator=(const Shapes&) = delete;
    ~Shapes();
    void build();
    const ShapeMesh& get(MeshShape s) const;

private:
    ShapeMesh meshes_[5];
};
// How a shape hint is fed to the mesh program: scale of the unit mesh, centre offset, and the
// half length of a capsule's straight part.
struct ShapeParams {
    Vec3 scale{1, 1, 1};
    Vec3 center{};
    float capHalf = 0;
};
ShapeParams shapeParams(const MeshShapeHint& hint);

// --- textures, uploaded once per ck::Texture ---
class TextureCache {
public:
    TextureCache() = default;
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;
    ~TextureCache();
    void build();
    // The GL texture of `t` (white for null), uploading it the first time it is seen.
    unsigned get(const TexturePtr& t);
    unsigned white() const { return white_; }
    unsigned softDot() const { return softDot_; }
    // Frees the textures whose ck::Texture is gone; call now and then.
    void purge();
    std::size_t size() const { return entries_.size(); }
    // Pictures uploaded so far: a new picture may take a freed one's texture name.
    std::uint64_t uploads() const { return uploads_; }
    // From now on new pictures are painted and uploaded only until `ms` milliseconds went into
    // that (negative: no limit; one always goes); get() answers white for the others and counts
    // them in deferred(), until the next call.
    void limitUploads(double ms);
    int deferred() const { return deferred_; }

private:
    struct Entry {
        std::weak_ptr<const Texture> owner;
        unsigned id = 0;
    };
    unsigned upload(const Texture& t, unsigned reuse);
    std::unordered_map<const Texture*, Entry> entries_;
    std::vector<std::uint8_t> scratch_;
    unsigned white_ = 0, softDot_ = 0;
    std::uint64_t uploads_ = 0;
    double budgetMs_ = -1, spentMs_ = 0;
    int deferred_ = 0;
    // Whether the budget lets one more picture be uploaded now.
    bool mayUpload();
};

// --- text ---
class FontAtlas {
public:
    FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;
    ~FontAtlas();
    bool load(const std::string& path, std::string& error);
    // load() in steps: startLoad reads the font and places its glyphs, then each loadSome draws
    // the next `slices` runs of glyphs (negative: all) and is true once the atlas is done and
    // uploaded, the same atlas load() makes. False from either, with `error` set, on a failure;
    // loadSome is false without an error while glyphs are left (baking()).
    bool startLoad(const std::string& path, std::string& error);
    bool loadSome(int slices, std::string& error);
    bool baking() const;
    bool loaded() const { return texture_ != 0; }
    unsigned texture() const { return texture_; }

    // Lays `label` out inside `rect` (canvas units) and appends its glyph quads. On a flat
    // canvas (xf.pixelsPerUnit > 0) small text is drawn crisp: never smaller than kMinTextPx
    // pixels high (it may then run past its rectangle), from glyphs baked at its pixel size,
    // placed on whole pixels and darkened so no stroke is narrower than a pixel.
    static constexpr float kMinTextPx = ck::kMinTextPx;
    void emit(QuadBuffer& out, const TextLabel& label, const Rect& rect, const CanvasXform& xf,
              float alphaScale);
    // Width in canvas units of text[begin, end) at glyph height `size`.
    float measure(const std::string& text, std::size_t begin, std::size_t end, float size) const;
    // Glyph sets baked so far at a text size of their own (each is a new texture).
    std::uint64_t bakes() const;
    // At most `bakes` new crisp sizes until the next call (-1: any); text of a size not baked yet
    // is drawn from the main atlas meanwhile.
    void limitBakes(int bakes);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    unsigned texture_ = 0;
};

// --- UI drawing (gl_ui.cpp) ---
struct UiContext {
    TextureCache* textures = nullptr;
    FontAtlas* regular = nullptr;
    FontAtlas* bold = nullptr;
    unsigned rounded = 0;  // white rounded rectangle, 9-sliced for slider bars
    int roundedBorder = 0, roundedSize = 0;
};
// Appends the graphics of a canvas tree (the canvas object first, children after) laid out in
// `canvasRect` and mapped through `xf`.
void emitCanvas(QuadBuffer& out, UiContext& ui, Object& canvasObject, const Rect& canvasRect,
                const CanvasXform& xf);

// --- the 3D part of a frame (gl_scene.cpp) ---
struct MeshDraw {
    Mat4 model;
    float normal[9];
    ShapeParams shape;
    MeshShape kind = MeshShape::Box;
    Color color{};
    unsigned texture = 0;  // 0: untextured
    bool lit = true;
    Blend blend = Blend::Opaque;
};
// A transparent thing, drawn after every opaque mesh in sorted order: a transparent mesh
// (mesh >= 0) or a run of quad batches.
struct WorldItem {
    int order = 0;    // sprite sorting order; lower first
    float depth = 0;  // along the view; farther first
    int seq = 0;      // scene order, for ties
    int mesh = -1;
    int batchFirst = 0, batchCount = 0;
    bool particles = false;  // a particle effect's dots
};
struct WorldView {
    Vec3 eye{}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    float shadowPlaneY = 0;
};
struct WorldFrame {
    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> transparent;
    std::vector<WorldItem> items;
    QuadBuffer quads;
    std::vector<Canvas*> screenCanvases;  // in scene order
    int meshDraws = 0, sprites = 0, lines = 0, particles = 0, worldCanvases = 0;
    void clear() {
        opaque.clear();
        transparent.clear();
        items.clear();
        quads.clear();
        screenCanvases.clear();
        meshDraws = sprites = lines = particles = worldCanvases = 0;
    }
};
// Walks the scene once and fills `frame` (meshes, transparent items, the quads they use and the
// screen canvases to draw afterwards). With `collect3d` false only the canvases are gathered.
void collectWorld(Scene& scene, const WorldView& view, bool collect3d, TextureCache& textures,
                  UiContext& ui, WorldFrame& frame);

// A 64-bit signature of what a frame sends to GL (FNV-1a over 32-bit words): two frames with the
// same signature draw the same picture. The data hashed is floats and ints, so a word at a time.
class FrameSignature {
public:
    void add(std::uint64_t v) {
        word(static_cast<std::uint32_t>(v));
        word(static_cast<std::uint32_t>(v >> 32));
    }
    void add(int v) { word(static_cast<std::uint32_t>(v)); }
    void add(unsigned v) { word(v); }
    // `bytes` is a whole number of 32-bit words (the tail, if any, is hashed byte by byte).
    void addBytes(const void* data, std::size_t bytes);
    std::uint64_t value() const { return h_; }

private:
    void word(std::uint32_t w) { h_ = (h_ ^ w) * 0x100000001b3ull; }
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// --- small matrix helpers (gl_math.cpp) ---
Mat4 multiply(const Mat4& a, const Mat4& b);
// Translation × rotation × scale.
Mat4 trs(Vec3 t, Quat r, Vec3 s);
// The upper 3×3 inverse transpose of m (for normals), column-major.
void normalMatrix(const Mat4& m, float out[9]);
Mat4 ortho(float left, float right, float bottom, float top);
Mat4 translation(Vec3 t);

// World scale of an object: the product of the local scales up to the root.
Vec3 lossyScale(const Object& o);

}  // namespace ck::gl

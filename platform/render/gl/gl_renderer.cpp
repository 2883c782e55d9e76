// GlRenderer: frame set-up, the offscreen framebuffers, drawing the collected frame, the camera
// shake and screenshots.
#include "platform/render/gl/gl_renderer.h"

#include "platform/render/gl/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/device/vibration.h"
#include "platform/input/camera.h"
#include "platform/picture/paint.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/view_shake.h"
#include "platform/ui/canvas.h"

namespace ck {
namespace {

// Turns a scene into one picture in two stages: first everything is collected into CPU lists, then
// those lists are sent to GL. The collecting stage fills the frame, sorts it into instances,
// opaque runs and transparent steps, and builds the sky and screen canvases. Between the stages
// the frame can be dropped, because textures are still waiting or because its signature equals
// that of the picture already shown. The drawing stage goes opaque shapes, sky, transparent steps,
// screen canvases. Both stages share the lists, buffers and statistics in Impl, and all of it
// needs the GL context current.
constexpr float kShakeSeconds = 0.3f;
constexpr float kShakeAmplitude = 0.12f;    // world units at the start of a shake
// Counts calls of render(), including those that end without drawing.
constexpr std::uint64_t kPurgeEvery = 600;  // frames between checks for freed pictures
// The direction the light travels, so downwards here; the mesh shader negates it to get the
// direction towards the light.
const Vec3 kLightDir = normalize(Vec3{-0.35f, -1.0f, 0.45f});

}  // namespace

// Shared with the vibration hook, which may outlive the renderer (it then does nothing).
struct ShakeState {
    // Seconds of shake remaining; 0 means still. A new pulse sets it back to the full length
    // instead of adding to it.
    float left = 0;
    // Seconds accumulated over all frames, shaking or not; it drives the sines of the shake offset
    // and is not reset when a shake starts.
    float phase = 0;
};

struct GlRenderer::Impl {
    RendererOptions options;
    std::string device;
    gl::MeshProgram meshProgram;
    gl::QuadProgram quadProgram;
    gl::Shapes shapes;
    gl::TextureCache textures;
    gl::FontAtlas regular, bold;
    // Why there is no text. render() reports it once, on its first call, if the regular font is
    // not loaded by then.
    std::string fontError;
    bool fontReported = false;
    // Held for the renderer's lifetime, as render() looks up its texture again on every call.
    TexturePtr roundPicture;
    gl::UiContext ui;
    gl::WorldFrame frame;
    gl::QuadBuffer sky, screenUi;
    std::vector<int> order;  // sorted indices into frame.items
    // The frame's shapes as instances (opaque ones grouped, then the transparent ones), and the
    // groups of opaque ones that share a kind and a texture: one draw call each.
    struct ShapeRun {
        // One instanced draw: `count` entries of `instances` starting at `first`, all of this kind
        // and texture.
        MeshShape kind = MeshShape::Box;
        unsigned texture = 0;
        int first = 0, count = 0;
    };
    // Opaque shapes first, in run order, then the transparent ones in the order of
    // frame.transparent. drawWorld() relies on this layout to find a transparent shape's instance.
    std::vector<gl::MeshInstance> instances;
    std::vector<ShapeRun> opaqueRuns;
    std::vector<int> opaqueOrder;
    // The transparent quads again in drawing order, so that neighbours with the same texture and
    // blending join into one batch, and what to draw in turn: a transparent shape or a batch.
    gl::QuadBuffer sortedQuads;
    struct Step {
        int mesh = -1;  // index into frame.transparent, or -1 for sortedQuads' batch
        int batch = 0;
    };
    std::vector<Step> steps;
    // The only owning reference; the vibration hook keeps a weak one, so the state goes with the
    // renderer.
    std::shared_ptr<ShakeState> shake = std::make_shared<ShakeState>();
    RenderStats stats;
    std::uint64_t frames = 0;

    // GL names stay 0 until create() generates them, which lets the destructor run on a half-built
    // Impl.
    unsigned quadVao = 0, quadVbo = 0;
    // Size of the buffer's storage, which grows but does not shrink; upload() allocates that much
    // again each time.
    std::size_t quadCapacity = 0;  // bytes
    unsigned instanceVbo = 0;
    std::size_t instanceCapacity = 0;  // bytes
    gl::Targets targets;
    // The multisample count settled in create() and handed to targets.ensure() on every render; 0
    // means none.
    int samples = 0;

    // Deletes GL objects, so the context must still be current when the renderer goes, and also
    // when create() fails part way.
    ~Impl() {
        gl::destroyProgram(meshProgram.id);
        gl::destroyProgram(quadProgram.id);
        if (quadVao) glDeleteVertexArrays(1, &quadVao);
        if (quadVbo) glDeleteBuffers(1, &quadVbo);
        if (instanceVbo) glDeleteBuffers(1, &instanceVbo);
    }

    void uploadInstances() {
        // Grows by half over the need, with a floor of 64 KiB: 20,000 bytes reserve 65,536 and
        // 100,000 reserve 150,000. Later frames that fit keep the same capacity. The storage is
        // replaced on every call, so the driver need not wait for draws still reading last frame's
        // instances.
        std::size_t bytes = instances.size() * sizeof(gl::MeshInstance);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        if (bytes > instanceCapacity)
            instanceCapacity = std::max<std::size_t>(bytes * 3 / 2, 64 * 1024);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr,
                     GL_STREAM_DRAW);
        if (bytes)
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
    }

    // The sky, the sorted quads and the screen UI all pass through this one buffer, so each upload
    // replaces the previous contents. A buffer must therefore be drawn before the next one is
    // uploaded.
    void upload(const gl::QuadBuffer& q) {
        std::size_t bytes = q.vertices.size() * sizeof(gl::QuadVertex);
        glBindVertexArray(quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
        if (bytes > quadCapacity) {
            quadCapacity = std::max<std::size_t>(bytes * 3 / 2, 64 * 1024);
        }
        // Orphaning keeps earlier draws of this frame from waiting on the rewrite.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadCapacity), nullptr,
                     GL_STREAM_DRAW);
        if (bytes)
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), q.vertices.data());
    }

    // Sets a uniform as well as the blend state, so the quad program must be in use. The shader
    // discards alpha at or below the cut: opaque quads lose everything up to 0.5 and so get hard
    // edges, while blended ones drop only what is nearly invisible.
    void setBlend(gl::Blend b) {
        switch (b) {
            case gl::Blend::Opaque:
                glDisable(GL_BLEND);
                glUniform1f(quadProgram.alphaCut, 0.5f);
                break;
            case gl::Blend::Alpha:
                glEnable(GL_BLEND);
                // The source factor is ONE because the shader's colour is already multiplied by
                // its alpha.
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                glUniform1f(quadProgram.alphaCut, 0.002f);
                break;
            case gl::Blend::Additive:
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE);
                glUniform1f(quadProgram.alphaCut, 0.002f);
                break;
        }
    }

    // Expects the quad program in use and `q` to be the buffer uploaded last, since each batch is
    // a vertex range within it.
    void drawBatches(const gl::QuadBuffer& q, int first, int count) {
        for (int i = first; i < first + count; ++i) {
            const gl::QuadBatch& b = q.batches[static_cast<std::size_t>(i)];
            glBindTexture(GL_TEXTURE_2D, b.texture);
            glUniform1i(quadProgram.alphaOnly, b.alphaOnly ? 1 : 0);
            setBlend(b.blend);
            glDrawArrays(GL_TRIANGLES, b.first, b.count);
            ++stats.drawCalls;
        }
    }

    // Also binds the quad vertex array, which drawShapes() replaces with a mesh's own; that makes
    // this call necessary again after any shape is drawn.
    void useQuadProgram(const gl::Mat4& viewProj) {
        glUseProgram(quadProgram.id);
        glUniformMatrix4fv(quadProgram.viewProj, 1, GL_FALSE, viewProj.m);
        glUniform1i(quadProgram.tex, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(quadVao);
    }

    void useMeshProgram(const gl::Mat4& viewProj, Vec3 eye, float farPlane) {
        glUseProgram(meshProgram.id);
        glUniformMatrix4fv(meshProgram.viewProj, 1, GL_FALSE, viewProj.m);
        glUniform3f(meshProgram.lightDir, kLightDir.x, kLightDir.y, kLightDir.z);
        glUniform3f(meshProgram.eye, eye.x, eye.y, eye.z);
        const Color& fog = options.skyHorizon;
        glUniform3f(meshProgram.fogColor, fog.r, fog.g, fog.b);
        // Fog runs from 8% to 60% of the far plane: with a far plane of 1000 it starts at 80 units
        // and reaches full strength at 600.
        glUniform2f(meshProgram.fogRange, farPlane * 0.08f, farPlane * 0.6f);
        glUniform1i(meshProgram.tex, 0);
        glActiveTexture(GL_TEXTURE0);
    }

    // Untextured shapes get the white texture, so they share one texture name and can be grouped
    // into the same run.
    unsigned textureOf(const gl::MeshDraw& d) const {
        return d.texture ? d.texture : textures.white();
    }

    static gl::MeshInstance instanceOf(const gl::MeshDraw& d) {
        gl::MeshInstance in;
        std::copy(std::begin(d.model.m), std::end(d.model.m), in.model);
        std::copy(std::begin(d.normal), std::end(d.normal), in.normal);
        const gl::ShapeParams& s = d.shape;
        in.shape[0] = s.scale.x;
        in.shape[1] = s.scale.y;
        in.shape[2] = s.scale.z;
        in.shape[3] = s.capHalf;
        in.center[0] = s.center.x;
        in.center[1] = s.center.y;
        in.center[2] = s.center.z;
        in.color[0] = d.color.r;
        in.color[1] = d.color.g;
        in.color[2] = d.color.b;
        in.color[3] = d.color.a;
        in.flags[0] = d.lit ? 1.0f : 0.0f;
        // Tests the draw's own texture and not textureOf(), so an untextured shape skips the
        // sampling in the shader altogether.
        in.flags[1] = d.texture ? 1.0f : 0.0f;
        return in;
    }

    // Instances [first, first + count) of the uploaded ones, all of one kind and texture.
    void drawShapes(MeshShape kind, unsigned texture, int first, int count) {
        glBindTexture(GL_TEXTURE_2D, texture);
        const gl::ShapeMesh& m = shapes.get(kind);
        // Attribute pointers are recorded in the bound vertex array and refer to the bound array
        // buffer, so both bindings come before pointInstances().
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // The draw call has no argument for a first instance, so the attributes are moved instead:
        // a run starting at 5 is read from 5 * sizeof(MeshInstance) bytes into the buffer.
        gl::pointInstances(static_cast<std::size_t>(first) * sizeof(gl::MeshInstance));
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, count);
        ++stats.drawCalls;
    }

    // Every shape of the frame goes to the GPU at once: the opaque ones grouped by kind and
    // texture (with the depth test on, the order they are drawn in does not change the picture),
    // then the transparent ones, which are drawn one by one in sorted order.
    void collectInstances() {
        const auto& opaque = frame.opaque;
        opaqueOrder.clear();
        for (std::size_t i = 0; i < opaque.size(); ++i) opaqueOrder.push_back(static_cast<int>(i));
        // Sorts indices, not the larger draws. Being stable, it keeps shapes of the same kind and
        // texture in collection order, so an unchanged scene gives the same instance bytes and the
        // same signature.
        std::stable_sort(opaqueOrder.begin(), opaqueOrder.end(), [&](int a, int b) {
            const gl::MeshDraw& x = opaque[static_cast<std::size_t>(a)];
            const gl::MeshDraw& y = opaque[static_cast<std::size_t>(b)];
            if (x.kind != y.kind) return x.kind < y.kind;
            return textureOf(x) < textureOf(y);
        });
        instances.clear();
        opaqueRuns.clear();
        for (int i : opaqueOrder) {
            const gl::MeshDraw& d = opaque[static_cast<std::size_t>(i)];
            const unsigned tex = textureOf(d);
            // A new run opens whenever kind or texture differs from the previous shape's. Two
            // shapes alike followed by a different one give the runs {first 0, count 2} and {first
            // 2, count 1}.
            if (opaqueRuns.empty() || opaqueRuns.back().kind != d.kind ||
                opaqueRuns.back().texture != tex)
                opaqueRuns.push_back({d.kind, tex, static_cast<int>(instances.size()), 0});
            ++opaqueRuns.back().count;
            instances.push_back(instanceOf(d));
        }
        for (const gl::MeshDraw& d : frame.transparent) instances.push_back(instanceOf(d));
    }

    // The sorted transparent items as steps; quads are copied into sortedQuads in that order.
    void collectSteps() {
        sortedQuads.clear();
        steps.clear();
        for (int i : order) {
            const gl::WorldItem& it = frame.items[static_cast<std::size_t>(i)];
            if (it.mesh >= 0) {
                steps.push_back({it.mesh, 0});
                // Closes the current batch, so quads after the shape cannot join a batch drawn
                // before it, which would put them on the wrong side of the shape.
                sortedQuads.split();
                continue;
            }
            for (int k = it.batchFirst; k < it.batchFirst + it.batchCount; ++k) {
                // append() may extend the last batch instead of adding one, and that batch already
                // has its step. Two matching quads, a shape and a third quad give batches 0 and 1
                // and the steps batch 0, shape, batch 1.
                const std::size_t before = sortedQuads.batches.size();
                sortedQuads.append(frame.quads, frame.quads.batches[static_cast<std::size_t>(k)]);
                if (sortedQuads.batches.size() != before)
                    steps.push_back({-1, static_cast<int>(sortedQuads.batches.size()) - 1});
            }
        }
    }

    // Takes its size from the targets, so targets.ensure() must have run. drawSky() projects with
    // y growing downwards, hence the top colour at y = 0 and the horizon colour at the full
    // height.
    void buildSky() {
        sky.clear();
        const Color& t = options.skyTop;
        const Color& h = options.skyHorizon;
        unsigned white = textures.white();
        auto w = static_cast<float>(targets.width()), ht = static_cast<float>(targets.height());
        sky.quad(white, false, gl::Blend::Opaque, {0, 0, 0, 0, 0, t.r, t.g, t.b, 1},
                 {w, 0, 0, 1, 0, t.r, t.g, t.b, 1}, {w, ht, 0, 1, 1, h.r, h.g, h.b, 1},
                 {0, ht, 0, 0, 1, h.r, h.g, h.b, 1});
    }

    void drawSky() {
        upload(sky);
        useQuadProgram(gl::ortho(0, static_cast<float>(targets.width()),
                                 static_cast<float>(targets.height()), 0));
        drawBatches(sky, 0, static_cast<int>(sky.batches.size()));
    }

    // What the 3D view of the frame draws, worked out before any of it goes to GL.
    struct WorldPass {
        // signature() hashes this struct as raw bytes, so a field that brings padding or a pointer
        // could make two equal frames look different.
        gl::Mat4 viewProj{};
        Vec3 eye{};
        float farPlane = 1000.0f;
    } world;

    // Uses sceneInUse without a check, so it may run only inside render(). It clears the frame and
    // collects it anew; finishWorld() then works on the result.
    void prepareWorld(const Camera& camera, Vec2 size) {
        gl::Mat4 view, proj;
        camera.viewMatrix(view.m);
        camera.projectionMatrix(size, proj.m);
        Vec3 eye = camera.position();
        if (shake->left > 0) {
            // The strength falls with the square of the time left: at 0.15 s of 0.3 s, f is 0.5
            // and the amplitude 0.12 * 0.25 = 0.03 units. The two sines run at different rates, so
            // the picture does not swing along a straight line.
            float f = shake->left / kShakeSeconds;
            float a = kShakeAmplitude * f * f;
            Vec3 offset{a * std::sin(shake->phase * 71.0f),
                        a * std::sin(shake->phase * 89.0f + 1.3f), 0};
            // Multiplying from the left moves the picture along the camera's own axes, whichever
            // way it looks. The eye handed to collectWorld() and to the fog stays unshaken.
            view = gl::multiply(gl::translation(offset), view);
        }
        // The game's own shakes (a castle hit) move only the picture, never the camera.
        if (const ViewShake* kick = sceneInUse->system<ViewShake>(); kick && kick->active())
            view = gl::multiply(gl::translation(kick->offset()), view);
        gl::Mat4 viewProj = gl::multiply(proj, view);
        gl::WorldView wv;
        wv.eye = eye;
        wv.forward = camera.forward();
        Quat q = camera.object().rotation();
        wv.right = rotate(q, {1, 0, 0});
        wv.up = rotate(q, {0, 1, 0});
        wv.shadowPlaneY = options.shadowPlaneY;

        frame.clear();
        gl::collectWorld(*sceneInUse, wv, true, textures, ui, frame);
        world.viewProj = viewProj;
        world.eye = eye;
        world.farPlane = std::isfinite(camera.farClip) ? camera.farClip : 1000.0f;
    }

    void finishWorld() {
        collectInstances();
        buildSky();

        // Transparent things, back to front within each sorting order.
        order.clear();
        for (std::size_t i = 0; i < frame.items.size(); ++i) order.push_back(static_cast<int>(i));
        const auto& items = frame.items;
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const gl::WorldItem& x = items[static_cast<std::size_t>(a)];
            const gl::WorldItem& y = items[static_cast<std::size_t>(b)];
            // The sorting order wins over depth: an item of order 1 is drawn after every item of
            // order 0, even one nearer the eye. The sequence number settles ties, as std::sort
            // alone may arrange equal items either way and make them flicker.
            if (x.order != y.order) return x.order < y.order;
            if (x.depth != y.depth) return x.depth > y.depth;
            return x.seq < y.seq;
        });
        collectSteps();
        stats.meshDraws = frame.meshDraws;
        stats.sprites = frame.sprites;
        stats.lines = frame.lines;
        stats.particles = frame.particles;
        stats.worldCanvases = frame.worldCanvases;
        // Added to, not assigned, because prepareScreenUi() puts its own vertices on top; render()
        // zeroes the statistics first.
        stats.quadVertices += static_cast<int>(frame.quads.vertices.size());
    }

    // Draws what prepareWorld() and finishWorld() left in the lists. The depth buffer must already
    // be cleared, since both the shapes and the sky are tested against it.
    void drawWorld() {
        const gl::Mat4& viewProj = world.viewProj;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        useMeshProgram(viewProj, world.eye, world.farPlane);
        uploadInstances();
        for (const ShapeRun& run : opaqueRuns)
            drawShapes(run.kind, run.texture, run.first, run.count);
        const int firstTransparent = static_cast<int>(frame.opaque.size());
        // The sky after the opaque shapes, at the far plane behind the depth test: it fills only
        // the pixels nothing covers, instead of every pixel once more.
        glDepthMask(GL_FALSE);
        // Every sky fragment gets depth 1, which under GL_LEQUAL passes only where the buffer
        // still holds the cleared value.
        gl::depthRange(1.0f, 1.0f);
        drawSky();
        // The full range has to return before the transparent steps, or they too would land on the
        // far plane and vanish behind every opaque shape.
        gl::depthRange(0.0f, 1.0f);
        useMeshProgram(viewProj, world.eye, world.farPlane);

        // Comes after drawSky(), which has filled the same vertex buffer with the sky. From here
        // on depth is tested but not written, so transparent things do not hide one another.
        upload(sortedQuads);
        glDepthMask(GL_FALSE);
        // Tells which program is in use, so a switch happens only where steps change between
        // shapes and batches. It starts true because the mesh program was just selected again.
        bool meshMode = true;
        for (const Step& step : steps) {
            if (step.mesh >= 0) {
                if (!meshMode) useMeshProgram(viewProj, world.eye, world.farPlane);
                meshMode = true;
                const gl::MeshDraw& d = frame.transparent[static_cast<std::size_t>(step.mesh)];
                // Set for each shape, since a batch drawn before it may have switched blending off
                // or chosen another function.
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE,
                            d.blend == gl::Blend::Additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
                // Transparent instances lie behind all the opaque ones: with 40 opaque shapes,
                // transparent shape 2 is instance 42.
                drawShapes(d.kind, textureOf(d), firstTransparent + step.mesh, 1);
            } else {
                if (meshMode) useQuadProgram(viewProj);
                meshMode = false;
                drawBatches(sortedQuads, step.batch, 1);
            }
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
    }

    void prepareScreenUi(Vec2 size) {
        // Screen canvases by sort order, scene order among equals (insertion sort: stable, in
        // place).
        auto& cs = frame.screenCanvases;
        for (std::size_t i = 1; i < cs.size(); ++i)
            for (std::size_t j = i; j > 0 && cs[j - 1]->sortOrder > cs[j]->sortOrder; --j)
                std::swap(cs[j - 1], cs[j]);
        screenUi.clear();
        for (Canvas* c : cs) {
            // Canvas units become pixels through this one factor on both axes, matching the pixel
            // projection in drawScreenUi().
            float s = c->scale(size);
            gl::CanvasXform xf;
            xf.ax = {s, 0, 0};
            xf.ay = {0, s, 0};
            xf.pixelsPerUnit = s;
            gl::emitCanvas(screenUi, ui, c->object(), c->canvasRect(size), xf);
        }
        stats.screenCanvases = static_cast<int>(cs.size());
        stats.quadVertices += static_cast<int>(screenUi.vertices.size());
    }

    void drawScreenUi() {
        if (screenUi.vertices.empty()) return;
        upload(screenUi);
        useQuadProgram(gl::ortho(0, static_cast<float>(targets.width()),
                                 static_cast<float>(targets.height()), 0));
        drawBatches(screenUi, 0, static_cast<int>(screenUi.batches.size()));
    }

    // The signature of everything the frame sends to GL: the same signature, the same picture.
    std::uint64_t signature(int width, int height, bool hasCamera) const {
        gl::FrameSignature sig;
        sig.add(width);
        sig.add(height);
        sig.add(hasCamera ? 1 : 0);
        // Textures are hashed below by name only, so these counters stand for changes to the
        // pixels behind the names.
        sig.add(textures.uploads());
        sig.add(regular.bakes());
        sig.add(bold.bakes());
        sig.addBytes(&world, sizeof world);
        sig.addBytes(instances.data(), instances.size() * sizeof(gl::MeshInstance));
        for (const ShapeRun& run : opaqueRuns) {
            sig.add(static_cast<int>(run.kind));
            sig.add(run.texture);
            sig.add(run.first);
            sig.add(run.count);
        }
        // The transparent things in drawing order, but for particles (see setSkipUnchanged).
        for (int i : order) {
            const gl::WorldItem& it = frame.items[static_cast<std::size_t>(i)];
            // Leaving particles out means a frame in which nothing but particles moved counts as
            // unchanged.
            if (it.particles) continue;
            sig.add(it.mesh);
            if (it.mesh >= 0) {
                // Its instance holds its pose, size and colour; its shape, texture and blend
                // are drawn from here.
                const gl::MeshDraw& d = frame.transparent[static_cast<std::size_t>(it.mesh)];
                sig.add(static_cast<int>(d.kind));
                sig.add(d.texture);
                sig.add(static_cast<int>(d.blend));
                continue;
            }
            for (int k = it.batchFirst; k < it.batchFirst + it.batchCount; ++k) {
                const gl::QuadBatch& b = frame.quads.batches[static_cast<std::size_t>(k)];
                sig.add(b.texture);
                sig.add(b.alphaOnly ? 1 : 0);
                sig.add(static_cast<int>(b.blend));
                // The batch's `first` is left out on purpose: it shifts when particles ahead of it
                // in the buffer change in number, though the batch itself looks the same.
                sig.add(b.count);
                sig.addBytes(&frame.quads.vertices[static_cast<std::size_t>(b.first)],
                             static_cast<std::size_t>(b.count) * sizeof(gl::QuadVertex));
            }
        }
        for (const gl::QuadBuffer* q : {&sky, &screenUi}) {
            sig.addBytes(q->vertices.data(), q->vertices.size() * sizeof(gl::QuadVertex));
            for (const gl::QuadBatch& b : q->batches) {
                sig.add(b.texture);
                sig.add(b.alphaOnly ? 1 : 0);
                sig.add(static_cast<int>(b.blend));
                sig.add(b.first);
                sig.add(b.count);
            }
        }
        return sig.value();
    }

    void loadFont(bool isBold) { loadFontPart(isBold, -1); }

    // See GlRenderer::loadFontPart.
    bool loadFontPart(bool isBold, int slices) {
        // Returns true when there is nothing more to do, whether the font loaded or failed, and
        // false while baking goes on and another call is needed. A failure leaves its reason in
        // fontError.
        if (!isBold) {
            if (regular.loaded()) return true;
            if (!regular.baking()) {
                fontError.clear();
                if (!regular.startLoad(options.fontPath, fontError)) {
                    fontError += "; text is not drawn";
                    return true;
                }
            }
            if (regular.loadSome(slices, fontError)) return true;
            if (regular.baking()) return false;
            fontError += "; text is not drawn";
            return true;
        }
        // Bold is passed over while the regular font is missing, so the regular one has to be
        // loaded first. Errors of the bold font stay in a local string and are not reported.
        if (bold.loaded() || !regular.loaded()) return true;  // without it, bold falls back
        std::string boldError;
        if (!bold.baking() && !bold.startLoad(options.boldFontPath, boldError)) return true;
        return bold.loadSome(slices, boldError) || !bold.baking();
    }

    // Borrowed for the length of one render() and set back to null on each way out, so no pointer
    // to a scene is kept between frames.
    Scene* sceneInUse = nullptr;
    bool skipUnchanged = false;
    // The signature of the last frame drawn, when the picture it drew may still be shown.
    std::optional<std::uint64_t> shown;
};

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, as unique_ptr needs the full type to delete it.
GlRenderer::~GlRenderer() = default;

// Gives null with the reason in `error` on failure; what was built so far goes with the local
// Impl.
std::unique_ptr<GlRenderer> GlRenderer::create(const RendererOptions& options, std::string& error) {
    if (gl::contextVersion() < 33) {
        // The version is held as major * 10 + minor, so 31 is reported as "3.1".
        error = "OpenGL 3.3 is needed, the context offers " +
                std::to_string(gl::contextVersion() / 10) + "." +
                std::to_string(gl::contextVersion() % 10);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    if (!gl::buildPrograms(impl->meshProgram, impl->quadProgram, error)) return nullptr;
    impl->shapes.build();
    impl->textures.build();
    if (!options.fontsLater) {
        impl->loadFont(false);
        impl->loadFont(true);
    } else {
        impl->fontError = "the fonts are not loaded yet; text is not drawn";
    }

    if (const GLubyte* name = glGetString(GL_RENDERER))
        impl->device = reinterpret_cast<const char*>(name);
    // Software rasterisers pay for every sample on the CPU, so they get no multisampling unless
    // the options ask for it.
    const bool software = impl->device.find("llvmpipe") != std::string::npos ||
                          impl->device.find("softpipe") != std::string::npos ||
                          impl->device.find("SWR") != std::string::npos;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // A negative option means choose here: 4 samples on hardware, none in software. The result is
    // capped by the driver, and a request for 1 becomes 0, since one sample is no multisampling.
    const int wanted = options.samples < 0 ? (software ? 0 : 4) : options.samples;
    impl->samples = wanted > 1 ? std::min(wanted, static_cast<int>(maxSamples)) : 0;
    if (options.drawToWindow) {
        impl->samples = 0;
        impl->targets.drawToWindow();
    }
    // Room for a busy level, so the first frames do not grow the buffers one by one.
    impl->frame.opaque.reserve(512);
    impl->frame.transparent.reserve(64);
    impl->frame.items.reserve(1024);
    impl->frame.quads.vertices.reserve(32768);
    impl->frame.quads.batches.reserve(1024);
    impl->frame.screenCanvases.reserve(16);
    impl->screenUi.vertices.reserve(16384);
    impl->screenUi.batches.reserve(512);
    impl->order.reserve(1024);
    impl->instances.reserve(1024);
    impl->opaqueRuns.reserve(16);
    impl->opaqueOrder.reserve(1024);
    impl->sortedQuads.vertices.reserve(32768);
    impl->sortedQuads.batches.reserve(1024);
    impl->steps.reserve(1024);

    // A white disc: sliced, it makes pill-shaped bars; whole, the slider's handle.
    impl->roundPicture = paint::circle("ui-round", 64, {1, 1, 1, 1});
    // These point into the Impl, which sits on the heap and keeps its address when its unique_ptr
    // is moved into the renderer.
    impl->ui.textures = &impl->textures;
    impl->ui.regular = &impl->regular;
    impl->ui.bold = &impl->bold;
    // Half of the 64-pixel disc: the borders meet in the middle, so each sliced corner is a full
    // quarter circle.
    impl->ui.roundedBorder = 32;
    impl->ui.roundedSize = 64;

    glGenVertexArrays(1, &impl->quadVao);
    glGenBuffers(1, &impl->quadVbo);
    glGenBuffers(1, &impl->instanceVbo);
    glBindVertexArray(impl->quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, impl->quadVbo);
    // The vertex array remembers this layout together with quadVbo. upload() replaces only the
    // buffer's storage, not its name, so the layout needs no second set-up. Locations 0, 1 and 2
    // are those of the quad vertex shader.
    const GLsizei stride = sizeof(gl::QuadVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(gl::QuadVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(gl::QuadVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(gl::QuadVertex, r)));
    glBindVertexArray(0);
    if (GLenum e = glGetError(); e != GL_NO_ERROR) {
        error = "OpenGL error " + std::to_string(e) + " while setting up the renderer";
        return nullptr;
    }
    return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

// Returns true only when a new picture was drawn. False means that textures are still waiting or
// that nothing changed; the collecting has then been done, but no draw call was made.
bool GlRenderer::render(Scene& scene, Vec2 drawableSize) {
    Impl& r = *impl_;
    r.sceneInUse = &scene;
    // Gives a whole side from 1 to 16384: 1080.7 becomes 1080, while zero, negative, NaN and
    // infinite sizes become 1, so no target has an empty side and the cast cannot overflow.
    auto toSide = [](float v) {
        return std::isfinite(v) && v >= 1 ? static_cast<int>(std::min(v, 16384.0f)) : 1;
    };
    const int w = toSide(drawableSize.x), h = toSide(drawableSize.y);
    const Vec2 size{static_cast<float>(w), static_cast<float>(h)};
    r.targets.ensure(w, h, r.samples);
    r.stats = {};

    if (!r.fontReported) {
        r.fontReported = true;
        if (!r.regular.loaded()) {
            if (Log* log = scene.system<Log>())
                log->warning(r.fontError);
            else
                std::fprintf(stderr, "chromakeep: %s\n", r.fontError.c_str());
        }
    }
    // Installed only where no hook is set, so an existing one is kept.
    if (Vibration* v = scene.system<Vibration>(); v && !v->onPulse) {
        std::weak_ptr<ShakeState> weak = r.shake;
        v->onPulse = [weak] {
            if (auto s = weak.lock()) s->left = kShakeSeconds;
        };
    }
    float dt = scene.clock().unscaledDeltaTime;
    // A NaN let through here would stay in the phase for good and spoil every later shake.
    if (std::isfinite(dt) && dt > 0) {
        r.shake->phase += dt;
        r.shake->left = std::max(0.0f, r.shake->left - dt);
    }
    // The limits are set before the first texture lookup and text of this frame, which are what
    // they apply to.
    r.textures.limitUploads(r.options.textureUploadMsPerFrame);
    r.regular.limitBakes(r.options.glyphBakesPerFrame);
    r.bold.limitBakes(r.options.glyphBakesPerFrame);
    if (++r.frames % kPurgeEvery == 0) r.textures.purge();
    r.ui.rounded = r.textures.get(r.roundPicture);

    Camera* camera = Camera::main(scene);
    r.stats.hasCamera = camera != nullptr;
    if (camera) {
        r.prepareWorld(*camera, size);
        r.finishWorld();
        r.prepareScreenUi(size);
    } else {
        r.world = {};
        r.instances.clear();
        r.opaqueRuns.clear();
        r.steps.clear();
        r.sortedQuads.clear();
        r.buildSky();
        r.frame.clear();
        gl::collectWorld(scene, {}, false, r.textures, r.ui, r.frame);
        r.prepareScreenUi(size);
    }
    if (r.textures.deferred() > 0) {
        // Forgetting the signature makes the next complete frame draw, whatever it contains.
        r.shown.reset();
        r.stats.drawCalls = 0;
        r.sceneInUse = nullptr;
        return false;
    }
    if (r.skipUnchanged) {
        const std::uint64_t signature = r.signature(w, h, camera != nullptr);
        // An empty `shown` equals no signature, so the first frame and any frame after a reset are
        // drawn.
        if (r.shown == signature) {
            r.sceneInUse = nullptr;
            return false;
        }
        r.shown = signature;
    }

    r.targets.bindForDrawing();
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    // The mesh shader flips the normal of back faces, so both sides can be seen and lit; the
    // winding set below still matters, as it decides which side counts as front.
    glDisable(GL_CULL_FACE);
    // The camera's eye space mirrors z (the scene's frame is x right, y up, z forward), which turns
    // the meshes' outward counter-clockwise faces clockwise on screen.
    glFrontFace(GL_CW);
    // Clearing depth obeys the depth mask, so writing must be on before glClear().
    glDepthMask(GL_TRUE);
    glClearColor(r.options.skyHorizon.r, r.options.skyHorizon.g, r.options.skyHorizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);

    if (camera)
        r.drawWorld();  // the sky behind the world's shapes
    else
        r.drawSky();
    glDisable(GL_DEPTH_TEST);
    r.drawScreenUi();
    glDisable(GL_BLEND);

    r.targets.finish();
    // Left unbound so that GL code running after this cannot alter the quad layout by accident.
    glBindVertexArray(0);
    glUseProgram(0);
    r.sceneInUse = nullptr;
    return true;
}

void GlRenderer::setSkipUnchanged(bool skip) {
    impl_->skipUnchanged = skip;
    // Frames drawn while skipping is off are not recorded, so an old signature kept here could
    // later match although another picture is on show.
    if (!skip) impl_->shown.reset();
}

// The next render() draws even an unchanged frame, unless textures are still waiting.
void GlRenderer::redrawNext() {
    impl_->shown.reset();
}

bool GlRenderer::readPixels(std::vector<Rgba8>& out, int& width, int& height) const {
    return impl_->targets.read(out, width, height);
}

void GlRenderer::loadFont(bool bold) {
    impl_->loadFont(bold);
}

bool GlRenderer::loadFontPart(bool bold, int slices) {
    return impl_->loadFontPart(bold, slices);
}

// Starts a shake or restarts a running one at full length. render() takes off the frame's time
// before using it, so at 0.016 s a frame the first picture has 0.284 s left and an amplitude of
// about 0.107.
void GlRenderer::shake() {
    impl_->shake->left = kShakeSeconds;
}
bool GlRenderer::hasFont() const {
    return impl_->regular.loaded();
}
const std::string& GlRenderer::deviceName() const {
    return impl_->device;
}
// Before the first render the targets have no width, so the count settled in create() is given
// instead.
int GlRenderer::samples() const {
    return impl_->targets.width() ? impl_->targets.samples() : impl_->samples;
}
const RenderStats& GlRenderer::stats() const {
    return impl_->stats;
}

}  // namespace ck

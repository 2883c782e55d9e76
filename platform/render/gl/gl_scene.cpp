// The scene walk of a frame: one depth-first pass over the objects active in the hierarchy that
// turns render-data components into mesh draws and transparent quad items, and gathers the
// screen canvases for the UI pass. Nothing here allocates once the frame's buffers have grown to
// the scene's size.
#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sprite_display.h"
#include "platform/ui/canvas.h"

namespace ck::gl {
namespace {

// Quad items carry a sorting order ahead of their depth. A sprite would need an order below
// -1000000 to end up under a shadow.
constexpr int kShadowOrder = -1000000;  // shadows lie on the ground, under every other effect

// False as soon as one component is NaN or infinite. The add methods test positions with it before
// computing a depth, because a NaN depth has no place in a back-to-front order.
bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// No material counts as opaque, and so does an enum value outside the three cases, which falls
// through to the last return.
Blend blendOf(const Material* m) {
    if (!m) return Blend::Opaque;
    switch (m->blend) {
        case BlendMode::Opaque:
            return Blend::Opaque;
        case BlendMode::Alpha:
            return Blend::Alpha;
        case BlendMode::Additive:
            return Blend::Additive;
    }
    return Blend::Opaque;
}

Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

QuadVertex vert(Vec3 p, float u, float v, Color c) {
    return {p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a};
}

// State shared by one walk. Results are appended to `frame`, which nothing here empties. `seq` is
// drawn from by quad items and transparent meshes alike, so it records walk order across both
// kinds.
struct Walk {
    const WorldView& view;
    bool collect3d;
    TextureCache& textures;
    UiContext& ui;
    WorldFrame& frame;
    int seq = 0;

    // Depth along the view direction, not straight-line distance: with the eye at the origin
    // looking along (0,0,1), the point (3,0,4) has depth 4, not 5.
    float depthOf(Vec3 p) const { return dot(p - view.eye, view.forward); }

    // Call this after the item's quads are emitted, with the batch count taken before them: 5
    // batches before and 6 after give batchFirst 5, batchCount 1. The callers split() first
    // because quads merged into an earlier item's batch would leave the count at 0 and the item
    // would be dropped. A dropped item still uses up a `seq`, so the numbers can have gaps but
    // keep rising.
    void addItem(int order, Vec3 at, int batchFirst) {
        WorldItem it;
        it.order = order;
        it.depth = depthOf(at);
        it.seq = seq++;
        it.batchFirst = batchFirst;
        it.batchCount = static_cast<int>(frame.quads.batches.size()) - batchFirst;
        if (it.batchCount > 0) frame.items.push_back(it);
    }

    // Without a material the shape is lit, opaque and in the default colour. Opaque shapes skip
    // the item list; transparent ones get an item so they can be ordered among the quads.
    void addShape(const Object& at, const MeshShapeHint& hint, const Material* m) {
        Vec3 pos = at.position();
        if (!finite(pos)) return;
        MeshDraw d;
        d.model = trs(pos, at.rotation(), lossyScale(at));
        normalMatrix(d.model, d.normal);
        d.shape = shapeParams(hint);
        d.kind = hint.shape;
        d.color = m ? m->color : Color{};
        d.lit = m ? m->lit : true;
        d.blend = blendOf(m);
        if (m) {
            if (TexturePtr t = m->mainTexture()) d.texture = textures.get(t);
        }
        ++frame.meshDraws;
        if (d.blend == Blend::Opaque) {
            frame.opaque.push_back(d);
            return;
        }
        frame.transparent.push_back(d);
        WorldItem it;
        it.depth = depthOf(pos);
        it.seq = seq++;
        // An index rather than a pointer, since `frame.transparent` may reallocate as it grows.
        it.mesh = static_cast<int>(frame.transparent.size()) - 1;
        frame.items.push_back(it);
    }

    void addShadow(const SkinnedMeshRenderer& r) {
        const Object& o = r.object();
        Vec3 centre{};
        int n = 0;
        for (const auto& b : r.bones) {
            if (const Object* bone = b.object.get()) {
                centre += bone->position();
                ++n;
            }
        }
        // The mean of the live bones follows the pose; with no live bone the object's own position
        // stands in, which also avoids dividing by zero.
        centre = n ? centre / static_cast<float>(n) : o.position();
        if (!finite(centre)) return;
        Vec3 s = lossyScale(o);
        // Half the wider horizontal side, scaled, then widened by 1.8: a 1 by 0.6 mesh at scale 1
        // gives a radius of 0.9.
        float radius = std::max(r.mesh.size.x, r.mesh.size.z) * 0.5f *
                       std::max(std::fabs(s.x), std::fabs(s.z)) * 1.8f;
        if (!(std::isfinite(radius) && radius > 0.01f)) return;
        float height = centre.y - view.shadowPlaneY;
        // Fades with height above the plane: 0.45 at or below it, 0.225 at 2 units, nothing from 4
        // units up.
        float alpha = 0.45f * std::clamp(1.0f - height / 4.0f, 0.0f, 1.0f);
        if (alpha <= 0.01f) return;
        // Lifted slightly so that it does not share its depth with a floor drawn exactly at the
        // plane.
        float y = view.shadowPlaneY + 0.015f;
        Color c{0, 0, 0, alpha};
        int first = static_cast<int>(frame.quads.batches.size());
        frame.quads.split();
        unsigned tex = textures.softDot();
        frame.quads.quad(tex, false, Blend::Alpha,
                         vert({centre.x - radius, y, centre.z - radius}, 0, 0, c),
                         vert({centre.x + radius, y, centre.z - radius}, 1, 0, c),
                         vert({centre.x + radius, y, centre.z + radius}, 1, 1, c),
                         vert({centre.x - radius, y, centre.z + radius}, 0, 1, c));
        addItem(kShadowOrder, {centre.x, y, centre.z}, first);
    }

    void addMesh(const MeshRenderer& r) {
        const Material* m = r.material().get();
        // Bones replace the renderer's own mesh: each live bone is drawn with its own shape but
        // the shared material. A skinned renderer with an empty bone list is drawn as one shape,
        // like a plain one.
        if (auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&r);
            skinned && !skinned->bones.empty()) {
            for (const auto& b : skinned->bones)
                if (const Object* bone = b.object.get()) addShape(*bone, b.shape, m);
        } else {
            addShape(r.object(), r.mesh, m);
        }
        if (auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&r);
            skinned && skinned->castShadows)
            addShadow(*skinned);
    }

    void addSprite(const SpriteDisplay& s) {
        if (!s.sprite.texture) return;
        const Object& o = s.object();
        Vec3 pos = o.position();
        if (!finite(pos)) return;
        Vec3 sc = lossyScale(o);
        // Half extents, so a 2 by 1 sprite at scale 3 reaches 3 units sideways and 1.5 up from its
        // centre.
        float hw = s.size.x * sc.x * 0.5f, hh = s.size.y * sc.y * 0.5f;
        if (!(std::isfinite(hw) && std::isfinite(hh))) return;
        Vec3 right, up;
        // Facing the camera drops the object's rotation but keeps its scale, which is already in
        // hw and hh.
        if (s.faceCamera) {
            right = view.right * hw;
            up = view.up * hh;
        } else {
            Quat q = o.rotation();
            right = rotate(q, {hw, 0, 0});
            up = rotate(q, {0, hh, 0});
        }
        unsigned tex = textures.get(s.sprite.texture);
        int first = static_cast<int>(frame.quads.batches.size());
        frame.quads.split();
        Color c = s.color;
        frame.quads.quad(tex, false, Blend::Alpha, vert(pos - right + up, 0, 0, c),
                         vert(pos + right + up, 1, 0, c), vert(pos + right - up, 1, 1, c),
                         vert(pos - right - up, 0, 1, c));
        ++frame.sprites;
        addItem(s.sortingOrder, pos, first);
    }

    void addLine(const LineRenderer& l) {
        Vec3 a = l.worldPoint(0), b = l.worldPoint(1);
        if (!finite(a) || !finite(b)) return;
        Vec3 dir = b - a;
        if (length(dir) < 1e-5f) return;
        float half = std::isfinite(l.width) ? std::fabs(l.width) * 0.5f : 0;
        if (half <= 0) return;
        Vec3 mid = (a + b) * 0.5f;
        // Perpendicular to both the line and the direction to the eye, which turns the strip's
        // flat side to the camera.
        Vec3 side = normalize(cross(dir, view.eye - mid));
        // A normalized vector has length 1, so a short one means the eye lies on the line and the
        // cross product gave no direction.
        if (length(side) < 0.5f) side = view.up;
        side = side * half;
        const Material* m = l.material().get();
        Color c = times(m ? m->color : Color{}, l.color);
        Blend blend = blendOf(m);
        if (blend == Blend::Opaque) blend = Blend::Alpha;  // a strip is always blended at its edges
        unsigned tex = textures.get(m ? m->mainTexture() : nullptr);
        int first = static_cast<int>(frame.quads.batches.size());
        frame.quads.split();
        frame.quads.quad(tex, false, blend, vert(a + side, 0, 0, c), vert(b + side, 1, 0, c),
                         vert(b - side, 1, 1, c), vert(a - side, 0, 1, c));
        ++frame.lines;
        addItem(0, mid, first);
    }

    // The whole effect becomes one item at the mean position of its dots, so it sorts against
    // other things as a unit and its dots keep their list order.
    void addParticles(const ParticleEffect& e) {
        const auto& ps = e.particles();
        if (ps.empty()) return;
        float size = std::isfinite(e.startSize) ? std::fabs(e.startSize) : 0;
        if (size <= 0) return;
        unsigned tex = textures.softDot();
        int first = static_cast<int>(frame.quads.batches.size());
        frame.quads.split();
        Vec3 centre{};
        int n = 0;
        for (const Particle& p : ps) {
            if (!finite(p.position)) continue;
            // A lifetime of zero or less counts as fully aged, which makes the dot transparent.
            // Halfway through its life a dot has 0.825 of its start size and 0.75 of its alpha.
            float life = p.lifetime > 0 ? clamp01(p.age / p.lifetime) : 1;
            float s = size * (1.0f - 0.35f * life) * 0.5f;
            Color c = e.color;
            c.a *= 1.0f - life * life;
            Vec3 r = view.right * s, u = view.up * s;
            frame.quads.quad(tex, false, Blend::Alpha, vert(p.position - r + u, 0, 0, c),
                             vert(p.position + r + u, 1, 0, c), vert(p.position + r - u, 1, 1, c),
                             vert(p.position - r - u, 0, 1, c));
            centre += p.position;
            ++n;
        }
        if (!n) return;
        frame.particles += n;
        addItem(0, centre / static_cast<float>(n), first);
        // back() is this effect's item only because addItem has just pushed it; keep the two lines
        // together.
        frame.items.back().particles = true;
    }

    void addWorldCanvas(Canvas& canvas) {
        Object& o = canvas.object();
        Vec3 pos = o.position();
        Vec2 ref = canvas.referenceResolution;
        float k = canvas.worldUnitsPerUnit;
        // Written as negated comparisons so that a NaN resolution or scale is rejected too.
        if (!finite(pos) || !(std::isfinite(k) && k > 0) || !(ref.x > 0 && ref.y > 0)) return;
        Quat q = o.rotation();
        Vec3 s = lossyScale(o);
        CanvasXform xf;
        xf.ax = rotate(q, {k * s.x, 0, 0});
        // Canvas y grows downwards, hence the minus sign.
        xf.ay = rotate(q, {0, -k * s.y, 0});
        // Seen from behind, mirror it so that bars still fill from the viewer's left.
        if (dot(view.forward, rotate(q, {0, 0, 1})) < 0) xf.ax = -xf.ax;
        // The canvas's top left corner, computed after the mirroring so that it moves to the
        // matching side. For a 200 by 50 canvas at 0.01 units, unrotated, unscaled and seen from
        // the front, it is pos + (-1, 0.25, 0).
        xf.origin = pos - xf.ax * (ref.x * 0.5f) - xf.ay * (ref.y * 0.5f);
        int first = static_cast<int>(frame.quads.batches.size());
        frame.quads.split();
        emitCanvas(frame.quads, ui, o, {0, 0, ref.x, ref.y}, xf);
        ++frame.worldCanvases;
        addItem(0, pos, first);
    }

    // An inactive object ends the walk for its whole subtree. `underCanvas` says that an enabled
    // canvas was found on some ancestor; a disabled one does not count, so a canvas nested below
    // it is treated as an outer one.
    void visit(Object& o, bool underCanvas) {
        if (!o.activeInHierarchy()) return;
        bool canvasHere = false;
        for (auto& c : o.components()) {
            if (!c->enabled()) continue;
            Component* comp = c.get();
            if (auto* canvas = dynamic_cast<Canvas*>(comp)) {
                if (underCanvas || canvasHere) continue;  // laid out as part of the outer canvas
                // Set even for a world canvas that is not collected, so that canvases nested in it
                // are not mistaken for outer ones.
                canvasHere = true;
                if (canvas->mode == CanvasMode::Screen)
                    frame.screenCanvases.push_back(canvas);
                else if (collect3d)
                    addWorldCanvas(*canvas);
                continue;
            }
            // Screen canvases are gathered above this test, so the UI is still found when the 3D
            // view is not collected. Other components on or under a canvas object are still drawn
            // as 3D things.
            if (!collect3d) continue;
            if (auto* mesh = dynamic_cast<MeshRenderer*>(comp))
                addMesh(*mesh);
            else if (auto* sprite = dynamic_cast<SpriteDisplay*>(comp))
                addSprite(*sprite);
            else if (auto* line = dynamic_cast<LineRenderer*>(comp))
                addLine(*line);
            else if (auto* fx = dynamic_cast<ParticleEffect*>(comp))
                addParticles(*fx);
        }
        for (std::size_t i = 0; i < o.childCount(); ++i)
            visit(o.child(i), underCanvas || canvasHere);
    }
};

}  // namespace

// Numbering restarts at 0 with each call, and screen canvases are left in hierarchy order, not yet
// by sort order.
void collectWorld(Scene& scene, const WorldView& view, bool collect3d, TextureCache& textures,
                  UiContext& ui, WorldFrame& frame) {
    Walk walk{view, collect3d, textures, ui, frame};
    for (auto& root : scene.roots()) walk.visit(*root, false);
}

}  // namespace ck::gl

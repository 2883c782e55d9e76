// UI graphics: images (tint, fill amount, sliced borders, preserved aspect), buttons' looks,
// sliders and text labels of one canvas tree, appended as quads in draw order (parents first,
// later siblings on top), the same order the UI's hit-testing uses.
#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"

namespace ck::gl {
namespace {

constexpr float kTwoPi = 6.28318530718f;

// Multiplied channel by channel, alpha included, so an image's own transparency and its button's
// tint both count.
Color times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

QuadVertex vert(const CanvasXform& xf, float x, float y, float u, float v, Color c) {
    Vec3 p = xf.at(x, y);
    return {p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a};
}

// An axis-aligned piece [x0,x1]×[y0,y1] with texture coordinates [u0,u1]×[v0,v1], clipped to
// the fill rectangle with the coordinates cut in proportion.
void clippedQuad(QuadBuffer& out, unsigned tex, const CanvasXform& xf, Color c, float x0, float y0,
                 float x1, float y1, float u0, float v0, float u1, float v1, const Rect& clip) {
    // Empty or inverted pieces stop here, which also keeps the divisions by x1 - x0 and y1 - y0
    // below away from zero. slicedRect can pass such pieces: when the borders take up the whole
    // width, its middle column is 0 wide.
    if (x1 <= x0 || y1 <= y0) return;
    float cx0 = std::max(x0, clip.x), cx1 = std::min(x1, clip.x + clip.width);
    float cy0 = std::max(y0, clip.y), cy1 = std::min(y1, clip.y + clip.height);
    if (cx1 <= cx0 || cy1 <= cy0) return;
    // Coordinates are measured against the unclipped piece, so clipping crops the picture instead
    // of squeezing it. A piece from x 0 to 100 with u 0 to 1, clipped at 25, ends at u 0.25.
    auto lerpU = [&](float x) { return u0 + (u1 - u0) * (x - x0) / (x1 - x0); };
    auto lerpV = [&](float y) { return v0 + (v1 - v0) * (y - y0) / (y1 - y0); };
    float a = lerpU(cx0), b = lerpU(cx1), p = lerpV(cy0), q = lerpV(cy1);
    out.quad(tex, false, Blend::Alpha, vert(xf, cx0, cy0, a, p, c), vert(xf, cx1, cy0, b, p, c),
             vert(xf, cx1, cy1, b, q, c), vert(xf, cx0, cy1, a, q, c));
}

// The rectangle drawn, possibly 9-sliced: `border` texture pixels of each edge keep their size
// (one texture pixel per canvas unit), shrunk to half the rectangle when it is smaller.
void slicedRect(QuadBuffer& out, unsigned tex, const CanvasXform& xf, Color c, const Rect& r,
                const Rect& clip, int border, int texW, int texH) {
    // A single quad stretches the whole texture here. An image with no texture also takes this
    // path, because emitImage passes 0 for both sides.
    if (border <= 0 || texW <= 0 || texH <= 0) {
        clippedQuad(out, tex, xf, c, r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, clip);
        return;
    }
    float b = static_cast<float>(border);
    // Only the size on the canvas shrinks for a small rectangle; the texture part stays the same.
    // With border 16, a 64 pixel texture and a rectangle 20 wide, bx is 10 while bu is still 0.25,
    // so the corner is scaled down rather than cut.
    float bx = std::min(b, r.width * 0.5f), by = std::min(b, r.height * 0.5f);
    float bu = std::min(0.5f, b / static_cast<float>(texW)),
          bv = std::min(0.5f, b / static_cast<float>(texH));
    const float xs[4] = {r.x, r.x + bx, r.x + r.width - bx, r.x + r.width};
    const float ys[4] = {r.y, r.y + by, r.y + r.height - by, r.y + r.height};
    const float us[4] = {0, bu, 1 - bu, 1};
    const float vs[4] = {0, bv, 1 - bv, 1};
    // The nine pieces are clipped one by one against the same rectangle, so a partly filled image
    // keeps its corners unsqueezed and simply ends at the clip edge.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            clippedQuad(out, tex, xf, c, xs[i], ys[j], xs[i + 1], ys[j + 1], us[i], vs[j],
                        us[i + 1], vs[j + 1], clip);
}

// Radial fill: a fan from the centre, starting at the top and turning clockwise on screen (or
// counter-clockwise from the end), through the rectangle's corners so its edges stay straight.
void radialFill(QuadBuffer& out, unsigned tex, const CanvasXform& xf, Color c, const Rect& r,
                float fill, bool fromEnd) {
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    if (hw <= 0 || hh <= 0) return;
    const Vec2 centre = r.center();
    const float sweep = fill * kTwoPi;
    // The angle from straight up to the top right corner. The arguments are (hw, hh) because
    // angles here start at the vertical; a square gives an eighth of a turn.
    const float corner = std::atan2(hw, hh);
    // Top centre, the four corners in turning order, then top centre again. A triangle never spans
    // a corner, so the outline follows the rectangle.
    const float stops[6] = {
        0, corner, kTwoPi / 2 - corner, kTwoPi / 2 + corner, kTwoPi - corner, kTwoPi};
    // Follows the ray at this angle from the centre to whichever side it meets first. A ray
    // parallel to a pair of sides gets a huge distance for them, so the other pair decides. At
    // angle 0, dy is -1, which is up since y grows downwards; fromEnd mirrors x to turn the other
    // way.
    auto boundary = [&](float theta) {
        float dx = std::sin(theta) * (fromEnd ? -1.0f : 1.0f), dy = -std::cos(theta);
        float tx = std::fabs(dx) > 1e-6f ? hw / std::fabs(dx) : 1e30f;
        float ty = std::fabs(dy) > 1e-6f ? hh / std::fabs(dy) : 1e30f;
        float t = std::min(tx, ty);
        return Vec2{centre.x + dx * t, centre.y + dy * t};
    };
    auto uv = [&](Vec2 p) { return Vec2{(p.x - r.x) / r.width, (p.y - r.y) / r.height}; };
    QuadVertex mid = vert(xf, centre.x, centre.y, 0.5f, 0.5f, c);
    Vec2 prev = boundary(0);
    // One triangle per stop until the sweep is used up. For a square at fill 0.5 the triangles end
    // at 45, 135 and 180 degrees, and the loop breaks because the next stop, 225, lies past the
    // sweep.
    for (int i = 1; i < 6; ++i) {
        float theta = std::min(stops[i], sweep);
        Vec2 p = boundary(theta);
        Vec2 a = uv(prev), b = uv(p);
        out.triangle(tex, false, Blend::Alpha, mid, vert(xf, prev.x, prev.y, a.x, a.y, c),
                     vert(xf, p.x, p.y, b.x, b.y, c));
        prev = p;
        if (stops[i] >= sweep) break;
    }
}

void emitImage(QuadBuffer& out, UiContext& ui, const Image& img, Color tint, Rect r,
               const CanvasXform& xf) {
    // Written as a negated comparison so that a NaN alpha is rejected as well.
    if (!(tint.a > 0.001f)) return;
    const float fill = img.fillAmount();
    if (fill <= 0) return;
    const TexturePtr& t = img.sprite.texture;
    unsigned tex = ui.textures->get(t);
    // Shrinks the rectangle to the texture's proportions and centres it. A square texture in a 200
    // by 100 rectangle becomes 100 wide and moves right by 50. This comes before the fill, so fill
    // amounts apply to the fitted rectangle.
    if (img.preserveAspect && t && r.width > 0 && r.height > 0) {
        float aspect = static_cast<float>(t->width()) / static_cast<float>(t->height());
        if (r.width / r.height > aspect) {
            float w = r.height * aspect;
            r = {r.x + (r.width - w) * 0.5f, r.y, w, r.height};
        } else {
            float h = r.width / aspect;
            r = {r.x, r.y + (r.height - h) * 0.5f, r.width, h};
        }
    }
    // The fan ignores the sprite's border, while a full radial image falls through to slicedRect
    // and does use it.
    if (img.fillMethod == FillMethod::Radial && fill < 1) {
        radialFill(out, tex, xf, tint, r, fill, img.fillFromEnd);
        return;
    }
    // Only the clip shrinks; r stays whole so the picture keeps its scale. At fill 0.25 and width
    // 200 the clip is 50 wide, starting at r.x, or at r.x + 150 when filling from the end.
    Rect clip = r;
    if (fill < 1) {
        if (img.fillMethod == FillMethod::Horizontal) {
            clip.width = r.width * fill;
            if (img.fillFromEnd) clip.x = r.x + r.width - clip.width;
        } else {  // vertical: from the bottom, or from the top when filling from the end
            clip.height = r.height * fill;
            if (!img.fillFromEnd) clip.y = r.y + r.height - clip.height;
        }
    }
    slicedRect(out, tex, xf, tint, r, clip, img.sprite.border, t ? t->width() : 0,
               t ? t->height() : 0);
}

// Track, fill and handle are appended in that order, so each covers the one before.
void emitSlider(QuadBuffer& out, UiContext& ui, const Slider& s, const Rect& r,
                const CanvasXform& xf) {
    if (r.width <= 0 || r.height <= 0) return;
    const int border = ui.roundedBorder, size = ui.roundedSize;
    slicedRect(out, ui.rounded, xf, s.trackColor, r, r, border, size, size);
    float v = clamp01(s.normalizedValue());
    if (v > 0) {
        // The fill is never narrower than the slider's shorter side, leaving room for its rounded
        // ends. On a 200 by 20 slider at 0.05 it is 20 wide, not 10.
        Rect fill{r.x, r.y, std::max(r.width * v, std::min(r.width, r.height)), r.height};
        slicedRect(out, ui.rounded, xf, s.fillColor, fill, fill, border, size, size);
    }
    // The handle is centred on the true value, so at 0 or 1 half of it reaches beyond the track.
    // Its clip is twice its size and therefore cuts nothing.
    float d = r.height * 1.4f, cx = r.x + r.width * v, cy = r.y + r.height * 0.5f;
    clippedQuad(out, ui.rounded, xf, s.handleColor, cx - d * 0.5f, cy - d * 0.5f, cx + d * 0.5f,
                cy + d * 0.5f, 0, 0, 1, 1, {cx - d, cy - d, 2 * d, 2 * d});
}

// The tint comes from the first Button on the same object; buttons on parents are not consulted.
// With no button, or with one whose component is disabled, the default Color is returned.
Color buttonTint(const Object& o) {
    for (auto& c : o.components()) {
        if (auto* b = dynamic_cast<const Button*>(c.get())) {
            if (!b->enabled()) return {};
            switch (b->look()) {
                case Button::Look::Normal:
                    return b->normalTint;
                case Button::Look::Held:
                    return b->heldTint;
                case Button::Look::Disabled:
                    return b->disabledTint;
            }
        }
    }
    return {};
}

// Draws the object's components in their order, then descends into its children, which puts
// children above their parent. `rect` is already laid out for this object, and the caller has
// already checked that the object is active.
void emitNode(QuadBuffer& out, UiContext& ui, Object& o, const Rect& rect, const CanvasXform& xf) {
    for (auto& c : o.components()) {
        if (!c->enabled()) continue;
        Component* comp = c.get();
        if (auto* img = dynamic_cast<Image*>(comp)) {
            emitImage(out, ui, *img, times(img->color, buttonTint(o)), rect, xf);
        } else if (auto* s = dynamic_cast<Slider*>(comp)) {
            emitSlider(out, ui, *s, rect, xf);
        } else if (auto* label = dynamic_cast<TextLabel*>(comp)) {
            // Bold is used only when the label asks for it and that atlas has loaded; otherwise
            // the regular font stands in. If neither is loaded the label is left out.
            FontAtlas* font = label->bold && ui.bold && ui.bold->loaded() ? ui.bold : ui.regular;
            if (font && font->loaded()) font->emit(out, *label, rect, xf, 1.0f);
        }
    }
    for (std::size_t i = 0; i < o.childCount(); ++i) {
        Object& ch = o.child(i);
        // Skipping the child skips everything below it too, since its children are reached only
        // through this call.
        if (!ch.activeInHierarchy()) continue;
        // A child without a UiRect takes its parent's rectangle unchanged, so plain grouping
        // objects don't disturb the layout.
        const UiRect* ur = ch.get<UiRect>();
        emitNode(out, ui, ch, ur ? ur->layout(rect) : rect, xf);
    }
}

}  // namespace

// The root is drawn in canvasRect as given; a UiRect on the canvas object itself is not applied.
void emitCanvas(QuadBuffer& out, UiContext& ui, Object& canvasObject, const Rect& canvasRect,
                const CanvasXform& xf) {
    emitNode(out, ui, canvasObject, canvasRect, xf);
}

}  // namespace ck::gl

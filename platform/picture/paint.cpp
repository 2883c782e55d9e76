// Painter: anti-aliased shapes on a software canvas.
#include "platform/picture/paint.h"

#include <algorithm>
#include <cmath>

namespace ck::paint {

namespace {
// Each pixel is tested at 4 × 4 = 16 points, so coverage comes in steps of 1/16 and the cost of a
// shape grows with the square of this number.
constexpr int kSamples = 4;  // per axis, per pixel
// A side of zero or less becomes 1, so a canvas has at least one pixel. Painter::pixel() relies on
// that when it clamps to width_ - 1 and height_ - 1.
int side(int v) {
    return std::clamp(v, 1, Texture::kMaxSide);
}
// Projects p onto the segment and clamps the projection to its ends. Past an end the nearest point
// is the end itself, which gives line() its round caps.
float distToSegment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 ab = b - a, ap = p - a;
    float len2 = ab.x * ab.x + ab.y * ab.y;
    // A segment of zero length would divide by zero here; t = 0 measures from a instead, so a line
    // from a point to itself paints a disc.
    float t = len2 > 0 ? std::clamp((ap.x * ab.x + ap.y * ab.y) / len2, 0.0f, 1.0f) : 0;
    Vec2 d = p - (a + ab * t);
    return std::sqrt(d.x * d.x + d.y * d.y);
}
}  // namespace

// The members are initialised in the order the class declares them, so px_ is sized from the
// clamped sides. Keep width_ and height_ declared before px_.
Painter::Painter(int width, int height, Color background)
    : width_(side(width)),
      height_(side(height)),
      px_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), background) {}

// Source-over blending with colours not multiplied by their alpha. White at alpha 0.5 over opaque
// black gives a = 0.5, outA = 1 and channels (1 * 0.5 + 0 * 1 * 0.5) / 1 = 0.5. Pixels outside the
// canvas are ignored.
void Painter::blend(int x, int y, Color c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || coverage <= 0) return;
    Color& d = px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
    float a = clamp01(c.a) * std::min(coverage, 1.0f);
    float outA = a + d.a * (1 - a);
    // Nothing visible remains, and mix() below would divide by zero.
    if (outA <= 0) {
        d = {0, 0, 0, 0};
        return;
    }
    auto mix = [&](float src, float dst) { return (src * a + dst * d.a * (1 - a)) / outA; };
    // The new colour is complete before it is assigned, so each mix() still reads the old d.
    d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), outA};
}

// The corners may come in either order. The box is widened to whole pixels and clipped to the
// canvas: 1.2 to 3.5 visits pixels 1, 2 and 3. Parts of a shape beyond those pixels are not
// painted, so the box must enclose it.
Painter& Painter::shape(float x0, float y0, float x1, float y1,
                        const std::function<bool(float, float)>& inside, Color c) {
    int ix0 = std::max(0, static_cast<int>(std::floor(std::min(x0, x1))));
    int iy0 = std::max(0, static_cast<int>(std::floor(std::min(y0, y1))));
    int ix1 = std::min(width_, static_cast<int>(std::ceil(std::max(x0, x1))));
    int iy1 = std::min(height_, static_cast<int>(std::ceil(std::max(y0, y1))));
    for (int y = iy0; y < iy1; ++y) {
        for (int x = ix0; x < ix1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    if (inside(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples)) ++hits;
            // 8 hits of 16 give coverage 0.5; no hits leave the pixel untouched.
            blend(x, y, c, static_cast<float>(hits) / (kSamples * kSamples));
        }
    }
    return *this;
}

// Blends like the other shapes, so a translucent colour tints the canvas rather than replacing it.
Painter& Painter::fill(Color c) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) blend(x, y, c, 1);
    return *this;
}

// The left and top edges belong to the rectangle, the right and bottom do not, so two rectangles
// sharing an edge do not both claim a sample on it.
Painter& Painter::rect(float x, float y, float w, float h, Color c) {
    return shape(
        x, y, x + w, y + h,
        [=](float px, float py) { return px >= x && px < x + w && py >= y && py < y + h; }, c);
}

Painter& Painter::roundedRect(float x, float y, float w, float h, float radius, Color c) {
    // At most half the shorter side: 20 × 10 with radius 50 gets r = 5.
    float r = std::clamp(radius, 0.0f, std::min(w, h) * 0.5f);
    return shape(
        x, y, x + w, y + h,
        [=](float px, float py) {
            if (px < x || px >= x + w || py < y || py >= y + h) return false;
            // (cx, cy) is the nearest point of the rectangle shrunk by r. Along the straight edges
            // one difference is zero, so only the corners are rounded.
            float cx = std::clamp(px, x + r, x + w - r);
            float cy = std::clamp(py, y + r, y + h - r);
            float dx = px - cx, dy = py - cy;
            return dx * dx + dy * dy <= r * r;
        },
        c);
}

Painter& Painter::circle(float cx, float cy, float radius, Color c) {
    return shape(
        cx - radius, cy - radius, cx + radius, cy + radius,
        [=](float px, float py) {
            float dx = px - cx, dy = py - cy;
            return dx * dx + dy * dy <= radius * radius;
        },
        c);
}

// The thickness runs inwards: radius 10 and thickness 3 fill from 7 to 10. A thickness of radius
// or more gives a full disc.
Painter& Painter::ring(float cx, float cy, float radius, float thickness, Color c) {
    float inner = std::max(0.0f, radius - thickness);
    return shape(
        cx - radius, cy - radius, cx + radius, cy + radius,
        [=](float px, float py) {
            float d2 = (px - cx) * (px - cx) + (py - cy) * (py - cy);
            return d2 <= radius * radius && d2 >= inner * inner;
        },
        c);
}

Painter& Painter::polygon(const std::vector<Vec2>& pts, Color c) {
    if (pts.size() < 3) return *this;
    float x0 = pts[0].x, x1 = pts[0].x, y0 = pts[0].y, y1 = pts[0].y;
    for (auto p : pts) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return shape(
        x0, y0, x1, y1,
        [&pts](float px, float py) {
            bool in = false;
            // j trails i and starts at the last point, which closes the outline without repeating
            // the first point.
            for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                Vec2 a = pts[i], b = pts[j];
                // The first test must stay first: it rejects level edges, for which the division
                // would be by zero.
                if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x)
                    in = !in;
            }
            return in;
        },
        c);
}

Painter& Painter::line(Vec2 a, Vec2 b, float thickness, Color c) {
    float h = thickness * 0.5f;
    return shape(
        std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::max(a.x, b.x) + h,
        std::max(a.y, b.y) + h,
        [=](float px, float py) {
            return distToSegment({px, py}, a, b) <= h;
        },
        c);
}

Painter& Painter::verticalGradient(Color top, Color bottom) {
    for (int y = 0; y < height_; ++y) {
        // Five rows get t = 0, 0.25, 0.5, 0.75 and 1. A single row takes the top colour, avoiding
        // 0 / 0.
        float t = height_ > 1 ? static_cast<float>(y) / static_cast<float>(height_ - 1) : 0;
        for (int x = 0; x < width_; ++x) blend(x, y, lerp(top, bottom, t), 1);
    }
    return *this;
}

Painter& Painter::horizontalGradient(Color left, Color right) {
    for (int x = 0; x < width_; ++x) {
        float t = width_ > 1 ? static_cast<float>(x) / static_cast<float>(width_ - 1) : 0;
        for (int y = 0; y < height_; ++y) blend(x, y, lerp(left, right, t), 1);
    }
    return *this;
}

// Coordinates outside the canvas read the nearest edge pixel, whereas blend() drops them.
Rgba8 Painter::pixel(int x, int y) const {
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return toRgba8(px_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                       static_cast<std::size_t>(x)]);
}

std::vector<Rgba8> Painter::rows() const {
    std::vector<Rgba8> out;
    out.reserve(px_.size());
    for (const Color& c : px_) out.push_back(toRgba8(c));
    return out;
}

TexturePtr Painter::finish(std::string name) const {
    return std::make_shared<const Texture>(std::move(name), width_, height_, rows());
}

TexturePtr paintLater(std::string name, int width, int height, std::function<void(Painter&)> draw,
                      Color background) {
    return std::make_shared<const Texture>(std::move(name), width, height,
                                           [width, height, background, draw = std::move(draw)] {
                                               Painter p(width, height, background);
                                               draw(p);
                                               return p.rows();
                                           });
}

}  // namespace ck::paint

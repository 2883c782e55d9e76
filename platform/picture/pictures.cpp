// Ready-made pictures of paint.h: panels, icons, castles, the crown and the beam frames.
//
// Icons and castles are drawn in unit coordinates (0..1 across the picture) so they look the same
// at any size.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/picture/paint.h"

namespace ck::paint {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Scales the colour only and keeps the alpha, so shaded details are as translucent as the shape
// they belong to.
Color shade(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}

// Draws in unit coordinates on a Painter.
struct Unit {
    // Held by reference, so a Unit must not outlive its Painter; the pictures below make one
    // inside each draw call.
    Painter& p;
    // Positions, widths and heights scale with their own axis, but radii and line thicknesses
    // scale with the shorter side, so circles stay round on an oblong canvas. On 200 × 100, a
    // circle at (0.5, 0.5) of radius 0.1 lands at (100, 50) with radius 10.
    float sx, sy;
    explicit Unit(Painter& painter)
        : p(painter),
          sx(static_cast<float>(painter.width())),
          sy(static_cast<float>(painter.height())) {}
    Vec2 at(float x, float y) const { return {x * sx, y * sy}; }
    void rect(float x, float y, float w, float h, Color c) {
        p.rect(x * sx, y * sy, w * sx, h * sy, c);
    }
    void round(float x, float y, float w, float h, float r, Color c) {
        p.roundedRect(x * sx, y * sy, w * sx, h * sy, r * std::min(sx, sy), c);
    }
    void circle(float x, float y, float r, Color c) {
        p.circle(x * sx, y * sy, r * std::min(sx, sy), c);
    }
    void ring(float x, float y, float r, float t, Color c) {
        float m = std::min(sx, sy);
        p.ring(x * sx, y * sy, r * m, t * m, c);
    }
    // The points are scaled per axis, so unlike a circle a polygon stretches with the picture.
    void poly(std::initializer_list<Vec2> pts, Color c) {
        std::vector<Vec2> v;
        for (Vec2 q : pts) v.push_back(at(q.x, q.y));
        p.polygon(v, c);
    }
    void line(float x0, float y0, float x1, float y1, float t, Color c) {
        p.line(at(x0, y0), at(x1, y1), t * std::min(sx, sy), c);
    }
};

// Ten corners, 36 degrees apart, alternate between the outer and inner radius. The first is at -90
// degrees, which is straight up because y runs down.
void star(Unit& u, float cx, float cy, float outer, float inner, Color c) {
    std::vector<Vec2> pts;
    for (int i = 0; i < 10; ++i) {
        float r = i % 2 == 0 ? outer : inner;
        float a = -kPi / 2 + static_cast<float>(i) * kPi / 5;
        pts.push_back(u.at(cx + r * std::cos(a), cy + r * std::sin(a)));
    }
    u.p.polygon(pts, c);
}

void bolt(Unit& u, Color c) {
    u.poly({{0.58f, 0.05f},
            {0.22f, 0.55f},
            {0.46f, 0.55f},
            {0.38f, 0.95f},
            {0.78f, 0.42f},
            {0.54f, 0.42f}},
           c);
}

// Merlons along the top edge of a wall from x0 to x1 at height y.
void battlements(Unit& u, float x0, float x1, float y, float h, int count, Color c) {
    // count merlons and the count - 1 gaps between them share the width equally: 7 merlons over
    // 0.76 make 13 slots of about 0.058 each, and a merlon stands at both ends.
    float w = (x1 - x0) / static_cast<float>(2 * count - 1);
    for (int i = 0; i < count; ++i) u.rect(x0 + static_cast<float>(2 * i) * w, y - h, w, h, c);
}

// The body runs from top down to the foot of the picture, and the other parts are sized from the
// tower's width w. The roof rises 0.9 * w above top, so top must leave room for it: a roofed tower
// of width 0.22 with its top at 0.22 peaks at about 0.02.
void tower(Unit& u, float x0, float x1, float top, Color body, Color dark, bool roof) {
    u.rect(x0, top, x1 - x0, 1 - top, body);
    float mid = (x0 + x1) * 0.5f, w = x1 - x0;
    if (roof)
        u.poly({{x0 - w * 0.1f, top}, {mid, top - w * 0.9f}, {x1 + w * 0.1f, top}},
               shade(body, 0.8f));
    else
        battlements(u, x0, x1, top, w * 0.22f, 3, body);
    u.round(mid - w * 0.12f, top + w * 0.35f, w * 0.24f, w * 0.4f, w * 0.12f, dark);
}

}  // namespace

// The draw step is empty because the colour is the canvas background itself, stored without any
// blending.
TexturePtr solid(std::string name, Color c, int size) {
    return paintLater(
        std::move(name), size, size, [](Painter&) {}, c);
}

TexturePtr roundedRect(std::string name, int width, int height, float radius, Color fill,
                       Color border, float borderWidth) {
    return paintLater(std::move(name), width, height, [=](Painter& p) {
        float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
        if (borderWidth > 0) {
            // The border is a full shape with the fill laid over it, inset on each side, so a
            // translucent fill lets the border colour show through. The inner radius shrinks by
            // the border's width to keep the band even round the corners: radius 12 with a border
            // of 2 gives 10.
            p.roundedRect(0, 0, w, h, radius, border);
            p.roundedRect(borderWidth, borderWidth, w - 2 * borderWidth, h - 2 * borderWidth,
                          std::max(0.0f, radius - borderWidth), fill);
        } else {
            p.roundedRect(0, 0, w, h, radius, fill);
        }
    });
}

TexturePtr circle(std::string name, int diameter, Color c) {
    return paintLater(std::move(name), diameter, diameter, [=](Painter& p) {
        // Taken from the canvas rather than from diameter, because the Painter may have clamped
        // the side.
        float r = static_cast<float>(p.width()) * 0.5f;
        p.circle(r, r, r, c);
    });
}

TexturePtr gradient(std::string name, int width, int height, Color top, Color bottom) {
    return paintLater(std::move(name), width, height,
                      [=](Painter& p) { p.verticalGradient(top, bottom); });
}

std::string_view iconName(Icon i) {
    switch (i) {
        case Icon::Coin:
            return "coin";
        case Icon::Lock:
            return "lock";
        case Icon::Check:
            return "check";
        case Icon::Pause:
            return "pause";
        case Icon::Play:
            return "play";
        case Icon::Star:
            return "star";
        case Icon::Bolt:
            return "bolt";
        case Icon::Heart:
            return "heart";
        case Icon::Cross:
            return "cross";
        case Icon::Gun:
            return "gun";
        case Icon::Beam:
            return "beam";
        case Icon::Rocket:
            return "rocket";
        case Icon::Tesla:
            return "tesla";
        case Icon::Bullet:
            return "bullet";
    }
    // Reached only by a value that is none of the enumerators.
    return "icon";
}

// The texture's name holds the kind of icon alone, so icons differing in size or colour share it.
// Within each case later shapes cover earlier ones, so details in dark or white must come after
// the body they sit on.
TexturePtr icon(Icon i, int size, Color c) {
    return paintLater("icon:" + std::string(iconName(i)), size, size, [=](Painter& p) {
        Unit u(p);
        Color dark = shade(c, 0.55f);
        switch (i) {
            // Only the alpha of c is used. The gold disc leaves 0.46 - 0.38 = 0.08 of the darker
            // one showing as the rim.
            case Icon::Coin: {
                Color gold{1, 0.78f, 0.15f, c.a}, rim{0.78f, 0.5f, 0.05f, c.a};
                u.circle(0.5f, 0.5f, 0.46f, rim);
                u.circle(0.5f, 0.5f, 0.38f, gold);
                u.ring(0.5f, 0.5f, 0.3f, 0.04f, rim);
                u.circle(0.4f, 0.38f, 0.07f, {1, 0.95f, 0.7f, c.a});
                break;
            }
            case Icon::Lock:
                // Unit has no half ring, so the shackle is tested directly, turning pixels back
                // into unit coordinates. The test keeps the upper half of a ring from radius 0.16
                // to 0.26.
                p.shape(
                    0, 0, p.width(), p.height() * 0.5f,
                    [&](float x, float y) {
                        float dx = x / u.sx - 0.5f, dy = y / u.sy - 0.45f;
                        float d = std::sqrt(dx * dx + dy * dy);
                        return dy <= 0.02f && d <= 0.26f && d >= 0.16f;
                    },
                    c);
                // The legs continue the shackle's ends, 0.5 - 0.26 = 0.24 to 0.5 - 0.16 = 0.34 and
                // its mirror image, and run into the body at 0.45 so that no gap shows.
                u.rect(0.24f, 0.4f, 0.1f, 0.1f, c);
                u.rect(0.66f, 0.4f, 0.1f, 0.1f, c);
                u.round(0.18f, 0.45f, 0.64f, 0.47f, 0.08f, c);
                u.circle(0.5f, 0.64f, 0.07f, dark);
                u.rect(0.47f, 0.66f, 0.06f, 0.14f, dark);
                break;
            case Icon::Check:
                // Both strokes meet at (0.42, 0.78), where their round caps form a smooth joint.
                u.line(0.18f, 0.55f, 0.42f, 0.78f, 0.14f, c);
                u.line(0.42f, 0.78f, 0.84f, 0.25f, 0.14f, c);
                break;
            case Icon::Pause:
                u.round(0.22f, 0.15f, 0.2f, 0.7f, 0.05f, c);
                u.round(0.58f, 0.15f, 0.2f, 0.7f, 0.05f, c);
                break;
            case Icon::Play:
                u.poly({{0.25f, 0.12f}, {0.85f, 0.5f}, {0.25f, 0.88f}}, c);
                break;
            case Icon::Star:
                // The centre lies a little below the middle because a star reaches less far down
                // than up: its tip is at 0.07 and its lowest points are near 0.90.
                star(u, 0.5f, 0.53f, 0.46f, 0.19f, c);
                break;
            case Icon::Bolt:
                bolt(u, c);
                break;
            case Icon::Heart:
                u.circle(0.32f, 0.36f, 0.2f, c);
                u.circle(0.68f, 0.36f, 0.2f, c);
                // The triangle's upper corners lie close to the outer edges of the two discs at
                // that height, so the sides run on from the curves without a visible step.
                u.poly({{0.135f, 0.43f}, {0.865f, 0.43f}, {0.5f, 0.88f}}, c);
                break;
            case Icon::Cross:
                u.line(0.2f, 0.2f, 0.8f, 0.8f, 0.15f, c);
                u.line(0.8f, 0.2f, 0.2f, 0.8f, 0.15f, c);
                break;
            case Icon::Gun:
                u.round(0.08f, 0.32f, 0.84f, 0.18f, 0.04f, c);
                u.rect(0.84f, 0.28f, 0.06f, 0.06f, c);
                // The grip starts at 0.48, inside the barrel that ends at 0.5, so the two join.
                u.poly({{0.2f, 0.48f}, {0.4f, 0.48f}, {0.34f, 0.85f}, {0.14f, 0.85f}}, c);
                u.ring(0.44f, 0.55f, 0.1f, 0.035f, c);
                u.rect(0.5f, 0.36f, 0.36f, 0.04f, dark);
                break;
            case Icon::Beam:
                u.line(0.28f, 0.5f, 0.96f, 0.5f, 0.12f, c);
                u.line(0.28f, 0.5f, 0.96f, 0.5f, 0.04f, {1, 1, 1, c.a});
                u.circle(0.24f, 0.5f, 0.16f, c);
                u.circle(0.24f, 0.5f, 0.07f, {1, 1, 1, c.a});
                for (int k = 0; k < 6; ++k) {
                    // The six rays point to 30, 90, 150 degrees and so on, which leaves 0 degrees
                    // free for the beam.
                    float a = static_cast<float>(k) * kPi / 3 + kPi / 6;
                    u.line(0.24f + 0.18f * std::cos(a), 0.5f + 0.18f * std::sin(a),
                           0.24f + 0.26f * std::cos(a), 0.5f + 0.26f * std::sin(a), 0.04f, c);
                }
                break;
            case Icon::Rocket:
                u.poly(
                    {{0.5f, 0.05f}, {0.64f, 0.25f}, {0.64f, 0.72f}, {0.36f, 0.72f}, {0.36f, 0.25f}},
                    c);
                u.poly({{0.36f, 0.5f}, {0.2f, 0.78f}, {0.36f, 0.72f}}, dark);
                u.poly({{0.64f, 0.5f}, {0.8f, 0.78f}, {0.64f, 0.72f}}, dark);
                u.circle(0.5f, 0.36f, 0.07f, dark);
                // The flame keeps its own orange and takes only the alpha of c.
                u.poly({{0.4f, 0.74f}, {0.6f, 0.74f}, {0.5f, 0.96f}}, {1, 0.55f, 0.1f, c.a});
                break;
            case Icon::Tesla:
                u.rect(0.3f, 0.8f, 0.4f, 0.12f, dark);
                // Five coils of height 0.06 at a spacing of 0.08 leave gaps of 0.02, and the last
                // ends at 0.8, where the base begins.
                for (int k = 0; k < 5; ++k)
                    u.round(0.38f, 0.42f + 0.08f * static_cast<float>(k), 0.24f, 0.06f, 0.03f, c);
                u.circle(0.5f, 0.28f, 0.17f, c);
                u.line(0.62f, 0.2f, 0.78f, 0.12f, 0.04f, c);
                u.line(0.78f, 0.12f, 0.74f, 0.26f, 0.04f, c);
                u.line(0.74f, 0.26f, 0.92f, 0.2f, 0.04f, c);
                // The left spark is the right one mirrored, each x becoming 1 - x; change both
                // together.
                u.line(0.38f, 0.2f, 0.22f, 0.12f, 0.04f, c);
                u.line(0.22f, 0.12f, 0.26f, 0.26f, 0.04f, c);
                u.line(0.26f, 0.26f, 0.08f, 0.2f, 0.04f, c);
                break;
            case Icon::Bullet:
                // The radius is half the width, 0.18 of 0.36, so both ends are half circles.
                u.round(0.32f, 0.1f, 0.36f, 0.8f, 0.18f, c);
                u.rect(0.32f, 0.62f, 0.36f, 0.06f, dark);
                break;
        }
    });
}

TexturePtr castle(std::string name, int width, int height, Color body, int style) {
    // Out-of-range styles take the nearest skin: -1 draws style 0 and 7 draws style 2.
    style = std::clamp(style, 0, 2);
    return paintLater(std::move(name), width, height, [=](Painter& p) {
        Unit u(p);
        Color dark = shade(body, 0.45f);
        // Side towers stand behind the wall, so they are drawn first.
        if (style >= 1) {
            tower(u, 0.04f, 0.26f, 0.22f, body, dark, style == 2);
            tower(u, 0.74f, 0.96f, 0.22f, body, dark, style == 2);
        }
        // Style 0 has this tower alone, style 1 only the side pair, and style 2 all three, with
        // roofs on the side pair.
        if (style != 1) tower(u, 0.36f, 0.64f, style == 2 ? 0.14f : 0.1f, body, dark, false);
        // The wall covers the lower part of the towers from 0.12 to 0.88; outside that span the
        // side towers show down to the ground.
        u.rect(0.12f, 0.5f, 0.76f, 0.5f, body);
        battlements(u, 0.12f, 0.88f, 0.5f, 0.07f, 7, body);
        // The gate reaches to 1.08, past the foot of the picture, so most of its rounded bottom is
        // cut off and it appears to stand on the ground.
        u.round(0.4f, 0.68f, 0.2f, 0.4f, 0.1f, dark);
        u.rect(0.2f, 0.6f, 0.07f, 0.1f, dark);
        u.rect(0.73f, 0.6f, 0.07f, 0.1f, dark);
    });
}

TexturePtr crown(std::string name, int size, Color c) {
    return paintLater(std::move(name), size, size, [=](Painter& p) {
        Unit u(p);
        u.poly({{0.1f, 0.8f},
                {0.1f, 0.3f},
                {0.3f, 0.55f},
                {0.5f, 0.2f},
                {0.7f, 0.55f},
                {0.9f, 0.3f},
                {0.9f, 0.8f}},
               c);
        // The band runs from 0.74 to 0.84 and so hides the polygon's lower edge at 0.8.
        u.rect(0.1f, 0.74f, 0.8f, 0.1f, shade(c, 0.7f));
        // One ball sits on each tip of the outline above, the middle tip being higher. The
        // comparison is exact because x is a copy of the same 0.5f.
        for (float x : {0.1f, 0.5f, 0.9f}) u.circle(x, x == 0.5f ? 0.2f : 0.3f, 0.07f, c);
        u.circle(0.5f, 0.62f, 0.06f, {1, 1, 1, c.a});
    });
}

TexturePtr beamFrame(std::string name, int width, int height, int frame, int frameCount, Color c) {
    return paintLater(std::move(name), width, height, [=](Painter& p) {
        int n = std::max(frameCount, 1);
        // The double remainder brings any frame into 0 to n - 1, negative ones too: of 8 frames,
        // -1 becomes 7 and 8 becomes 0. The last frame stops one step short of a full turn, so
        // frame 0 follows it smoothly.
        float phase = 2 * kPi * static_cast<float>(((frame % n) + n) % n) / static_cast<float>(n);
        float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
        for (int y = 0; y < p.height(); ++y) {
            for (int x = 0; x < p.width(); ++x) {
                // Two whole waves across the width, so the picture tiles along the beam.
                float t = (static_cast<float>(x) + 0.5f) / w;
                // Subtracting the phase moves the wave to the right, by 1 / (2 * n) of the width
                // per frame, or 1/16 with 8 frames. A full cycle is one wavelength. The centre
                // line stays between 0.32 and 0.68 of the height.
                float centre = 0.5f + 0.18f * std::sin(2 * kPi * 2 * t - phase);
                // The distance from the centre line in units of 0.22 of the height. At d = 0 glow
                // and core are both 1; at d = 1 glow is about 0.37 and core almost nothing, so the
                // white core is much narrower than the coloured glow.
                float d = std::fabs((static_cast<float>(y) + 0.5f) / h - centre) / 0.22f;
                float glow = std::exp(-d * d);
                float core = std::exp(-d * d * 9);
                // The core pulls each channel towards 1, giving white on the centre line, while
                // the glow fades only the alpha.
                Color px{c.r + (1 - c.r) * core, c.g + (1 - c.g) * core, c.b + (1 - c.b) * core,
                         c.a * glow};
                // A 1 × 1 rectangle on whole coordinates contains all 16 samples of its pixel and
                // none of its neighbours'. Each pixel is painted once over a transparent canvas,
                // so it keeps this colour and alpha.
                p.rect(static_cast<float>(x), static_cast<float>(y), 1, 1, px);
            }
        }
    });
}

}  // namespace ck::paint

// Canvas scaling between canvas units and screen pixels.
#include "platform/ui/canvas.h"

#include <cmath>

namespace ck {

namespace {
// Converts between canvas units and screen pixels through one scale, recomputed from the screen
// size and the canvas fields on every call. Insets are checked first, the room they leave decides
// the scale, and the rectangle and point conversions then divide or multiply by it.
bool usable(float v) {
    return std::isfinite(v) && v > 0;
}

// The insets in use on a screen: all four usable, and room left between them; else none.
ScreenInsets insetsOn(const ScreenInsets& in, Vec2 screenPx) {
    auto side = [](float v) { return std::isfinite(v) && v >= 0; };
    if (!side(in.left) || !side(in.top) || !side(in.right) || !side(in.bottom)) return {};
    // Written as negated comparisons so that a NaN screen size also ends up with no insets.
    if (!(in.left + in.right < screenPx.x) || !(in.top + in.bottom < screenPx.y)) return {};
    return in;
}
}  // namespace

float Canvas::scale(Vec2 screenPx) const {
    if (mode == CanvasMode::World) return 1;
    const ScreenInsets in = insetsOn(safeInsets, screenPx);
    screenPx = {screenPx.x - in.left - in.right, screenPx.y - in.top - in.bottom};
    if (!usable(screenPx.x) || !usable(screenPx.y) || !usable(referenceResolution.x) ||
        !usable(referenceResolution.y))
        return 1;
    float m = std::isfinite(matchWidthOrHeight) ? clamp01(matchWidthOrHeight) : 0.5f;
    float lw = std::log(screenPx.x / referenceResolution.x);
    float lh = std::log(screenPx.y / referenceResolution.y);
    // With m = 0.5, a 540 × 1920 window against 1080 × 1920 gives exp(0.5 × ln 0.5) ≈ 0.707,
    // between the width's 0.5 and the height's 1.
    const float s = std::exp((1 - m) * lw + m * lh);
    return usable(minScale) && s < minScale ? minScale : s;
}

Rect Canvas::canvasRect(Vec2 screenPx) const {
    if (mode == CanvasMode::World) return {0, 0, referenceResolution.x, referenceResolution.y};
    float s = scale(screenPx);
    const ScreenInsets in = insetsOn(safeInsets, screenPx);
    float w = usable(screenPx.x) ? screenPx.x - in.left - in.right : 0;
    float h = usable(screenPx.y) ? screenPx.y - in.top - in.bottom : 0;
    return {in.left / s, in.top / s, w / s, h / s};
}

Vec2 Canvas::toCanvas(Vec2 p, Vec2 screenPx) const {
    return p * (1 / scale(screenPx));
}

// The insets are not added here: canvasRect already starts at them, so a plain multiplication
// lands on the right pixel.
Vec2 Canvas::toScreen(Vec2 p, Vec2 screenPx) const {
    return p * scale(screenPx);
}

Rect Canvas::rectToScreen(const Rect& r, Vec2 screenPx) const {
    float s = scale(screenPx);
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

}  // namespace ck

// Canvas scaling between canvas units and screen pixels.
#include "platform/ui/canvas.h"

#include <cmath>

namespace ck {

namespace {
// Converts between canvas units and screen pixels: scale() computes the factor, and the other
// conversions multiply or divide by it. Sizes that are zero, negative or not finite make the
// factor 1 instead of reaching the logarithms. A World canvas has a factor of 1, so its points and
// rectangles pass through unchanged.
bool usable(float v) {
    return std::isfinite(v) && v > 0;
}
}  // namespace

float Canvas::scale(Vec2 screenPx) const {
    if (mode == CanvasMode::World) return 1;
    if (!usable(screenPx.x) || !usable(screenPx.y) || !usable(referenceResolution.x) ||
        !usable(referenceResolution.y))
        return 1;
    float m = std::isfinite(matchWidthOrHeight) ? clamp01(matchWidthOrHeight) : 0.5f;
    float lw = std::log(screenPx.x / referenceResolution.x);
    float lh = std::log(screenPx.y / referenceResolution.y);
    // With m = 0.5, a 540 × 1920 window against 1080 × 1920 gives lw = -0.693 and lh = 0, so s =
    // exp(-0.347), about 0.707.
    const float s = std::exp((1 - m) * lw + m * lh);
    return usable(minScale) && s < minScale ? minScale : s;
}

Rect Canvas::canvasRect(Vec2 screenPx) const {
    if (mode == CanvasMode::World) return {0, 0, referenceResolution.x, referenceResolution.y};
    float s = scale(screenPx);
    float w = usable(screenPx.x) ? screenPx.x : 0, h = usable(screenPx.y) ? screenPx.y : 0;
    return {0, 0, w / s, h / s};
}

Vec2 Canvas::toCanvas(Vec2 p, Vec2 screenPx) const {
    return p * (1 / scale(screenPx));
}

Vec2 Canvas::toScreen(Vec2 p, Vec2 screenPx) const {
    return p * scale(screenPx);
}

Rect Canvas::rectToScreen(const Rect& r, Vec2 screenPx) const {
    float s = scale(screenPx);
    return {r.x * s, r.y * s, r.width * s, r.height * s};
}

}  // namespace ck

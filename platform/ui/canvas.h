// Canvas: the root of a tree of UI objects, laid out in a reference resolution and scaled to the
// window.
//
// The game's UI is designed for a portrait phone screen of 1080 × 1920 canvas units. On a window
// of W × H pixels the canvas scale s (pixels per canvas unit) blends between matching the width
// (s = W / 1080) and matching the height (s = H / 1920) by `matchWidthOrHeight` m, in log space so
// that halving and doubling balance out:
//     s = exp((1 − m) × ln(W / 1080) + m × ln(H / 1920))
// The canvas then covers the whole window, W / s × H / s canvas units: a window of another aspect
// shows more (or less) canvas than the reference on one axis, which anchored layouts absorb. The
// default m = 0.5 keeps portrait layouts usable on both a tall phone and a landscape desktop
// window. Canvas units have the origin at the top left, y down, like screen pixels.
//
// A screen canvas can have a floor, `minScale`: on a window so small that s would fall below it,
// the canvas keeps s = minScale and shows less than the whole window's worth of layout, so its
// edges are cut rather than every text and control shrinking past reading.
//
// A screen canvas can keep clear of the screen's edges, `safeInsets` pixels on each side (a phone's
// notch, rounded corners and home indicator): it is then scaled and laid out in the rest, W − left
// − right by H − top − bottom, its rectangle starting at (left, top) / s. Screen points stay screen
// points; only the layout moves in. Insets that leave no room (or are not finite numbers of
// pixels) are ignored.
//
// A World canvas is not drawn over the screen: its objects are drawn in the 3D scene at the canvas
// object's pose, one canvas unit being `worldUnitsPerUnit` world units, with a canvas of exactly
// the reference resolution (boss health bars). World canvases take no taps.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/rect.h"

namespace ck {

enum class CanvasMode { Screen, World };

struct ScreenInsets {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScreenInsets&) const = default;
};

class Canvas final : public Cloneable<Canvas> {
public:
    static constexpr Vec2 kReferenceResolution{1080, 1920};

    Canvas() = default;
    explicit Canvas(CanvasMode m) : mode(m) {}

    CanvasMode mode = CanvasMode::Screen;
    Vec2 referenceResolution = kReferenceResolution;
    float matchWidthOrHeight = 0.5f;
    // The smallest scale (pixels per canvas unit) a Screen canvas is drawn at; 0 for none.
    float minScale = 0;
    // Screen canvases with a higher order are drawn later (on top) and take taps first; equal
    // orders keep the scene order.
    int sortOrder = 0;
    float worldUnitsPerUnit = 0.01f;
    ScreenInsets safeInsets;

    // Pixels per canvas unit on a screen of `screenPx` pixels (1 for World canvases and for
    // degenerate sizes, so no division by zero or NaN reaches a layout).
    float scale(Vec2 screenPx) const;
    // The canvas rectangle in canvas units: the whole screen (Screen) or the reference (World).
    Rect canvasRect(Vec2 screenPx) const;
    Vec2 toCanvas(Vec2 screenPoint, Vec2 screenPx) const;
    Vec2 toScreen(Vec2 canvasPoint, Vec2 screenPx) const;
    Rect rectToScreen(const Rect& canvasRect, Vec2 screenPx) const;
};

}  // namespace ck

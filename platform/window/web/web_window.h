// WebWindow: the game's page in a browser: a WebGL2 context on the page's canvas, the player's
// touch and mouse input, the page's size and pixel density, and whether the page can be seen.
//
// Pointer events follow the same rule as the desktop window (platform/window/sdl/window.h): the
// first finger down (or the left mouse button) is the primary pointer; its down, moves and up go
// to the onPointer hooks in drawable pixels (CSS pixels times pixelRatio()). Touches are not also
// seen as mouse events. The canvas fills the page: its drawing buffer follows the page's size
// times pixelRatio(), checked every frame.
//
// A phone's pixels cost more than its game: at 2.625 device pixels per CSS pixel a frame fills
// seven times the pixels of ratio 1. The Quality caps the ratio the canvas is drawn at (the
// browser scales the picture up to the screen) and says whether the canvas antialiases:
//   Low       1 pixel per CSS pixel, no antialiasing
//   Standard  at most 1.75, no antialiasing (the default: the edges are fine at that density,
//             and it has 77 % of the pixels of ratio 2, where software WebGL misses frames)
//   High      at most 3, antialiased by the canvas
// The drawing buffer is not preserved between frames: a picture is read right after it is drawn.
// Under the quality's cap, setDensity() lowers the ratio further while frames come too slowly
// (the page's DensityGovernor decides); never below 1.
//
// The page hidden (another tab, the phone locked) or the page losing focus calls onActive(false);
// coming back calls onActive(true). A hold that ends that way, or that the browser takes away
// (touchcancel), goes to onPointerCancel instead of onPointerUp: the player did not lift the
// finger, so it must neither stick on nor count as a release. frameSeconds() starts afresh after
// a pause: the time away is not game time.
//
// A lost WebGL context (phones drop it after an app switch or under memory pressure) is a third
// way to be inactive: onContextLost is called, then onActive(false), and nothing may be drawn.
// When the browser gives it back, onContextRestored must make every GL resource again (the
// context is the same object, its textures, buffers and programs are gone), then onActive(true)
// follows if the page is seen.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/math.h"
#include "platform/window/window_api.h"

namespace ck {

enum class Quality { Low, Standard, High };

// "low", "standard" or "high"; nullopt for anything else.
std::optional<Quality> qualityFromName(std::string_view name);
const char* qualityName(Quality quality);
// The most drawing-buffer pixels per CSS pixel a quality draws at.
double pixelRatioCap(Quality quality);

class WebWindow : public PointerHooks {
public:
    // Takes the canvas matched by `selector` and makes a WebGL2 context on it current. Null, with
    // the reason in `error`, when the browser offers no WebGL2.
    static std::unique_ptr<WebWindow> open(const std::string& selector, Quality quality,
                                           std::string& error);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    // Sizes the drawing buffer to the canvas's CSS size times the device pixel ratio; true when
    // that changed the size.
    bool syncSize();
    // The drawing buffer in pixels.
    Vec2 drawableSize() const;
    // Drawing-buffer pixels per CSS pixel: the device's, capped by the quality and the density.
    double pixelRatio() const;
    // The most the ratio can be: the device's, capped by the quality.
    double densityCeiling() const;
    // Caps the ratio (at least 1) from the next syncSize() on.
    void setDensity(double pixelsPerCssPixel);
    Quality quality() const { return quality_; }
    // Real seconds since the previous call (1/60 the first time and after a pause), at most 1 s.
    float frameSeconds();
    // The page is shown, has focus and can be drawn on.
    bool active() const { return visible_ && focused_ && drawable_; }
    // The WebGL context is there (not lost).
    bool drawable() const { return drawable_; }

    // onPointerDown, onPointerMove, onPointerUp and onPointerCancel: PointerHooks.
    std::function<void(bool active)> onActive;
    std::function<void()> onContextLost;
    // Returns false when the picture cannot be made again (then the page stays inactive).
    std::function<bool()> onContextRestored;

    // For the event callbacks (web_window.cpp).
    struct Events;

private:
    WebWindow() = default;
    void setSeen(bool visible, bool focused, bool drawable);
    void down(Vec2 px);
    void move(Vec2 px);
    void up(Vec2 px);
    void cancel();

    std::string selector_;
    Quality quality_ = Quality::Standard;
    double density_ = 8.0;
    int context_ = 0;
    int width_ = 1;
    int height_ = 1;
    bool visible_ = true;
    bool focused_ = true;
    bool drawable_ = true;
    bool held_ = false;
    bool byMouse_ = false;
    long finger_ = -1;
    Vec2 last_{};
    double lastTick_ = 0;
};

}  // namespace ck

// WebWindow: the game's page in a browser: a WebGL2 context on the page's canvas, the player's
// touch and mouse input, the page's size and pixel density, and whether the page can be seen.
//
// Pointer events follow the same rule as the desktop window (platform/window/sdl/window.h): the
// first finger down (or the left mouse button) is the primary pointer; its down, moves and up go
// to the onPointer hooks in drawable pixels (CSS pixels times the device pixel ratio). Touches
// are not also seen as mouse events. The canvas fills the page: its drawing buffer follows the
// page's size times the device pixel ratio, checked every frame.
//
// The page hidden (another tab, the phone locked) or the page losing focus calls onActive(false);
// coming back calls onActive(true). A hold that ends that way, or that the browser takes away
// (touchcancel), goes to onPointerCancel instead of onPointerUp: the player did not lift the
// finger, so it must neither stick on nor count as a release. frameSeconds() starts afresh after
// a pause: the time away is not game time.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/core/math.h"

namespace ck {

class WebWindow {
public:
    // Takes the canvas matched by `selector` and makes a WebGL2 context on it current. Null, with
    // the reason in `error`, when the browser offers no WebGL2.
    static std::unique_ptr<WebWindow> open(const std::string& selector, std::string& error);
    ~WebWindow();
    WebWindow(const WebWindow&) = delete;
    WebWindow& operator=(const WebWindow&) = delete;

    // Sizes the drawing buffer to the canvas's CSS size times the device pixel ratio; true when
    // that changed the size.
    bool syncSize();
    // The drawing buffer in pixels.
    Vec2 drawableSize() const;
    // Device pixels per CSS pixel.
    double pixelRatio() const;
    // Real seconds since the previous call (1/60 the first time and after a pause), at most 1 s.
    float frameSeconds();
    // The page is shown and has focus.
    bool active() const { return visible_ && focused_; }

    std::function<void(Vec2)> onPointerDown;
    std::function<void(Vec2)> onPointerMove;
    std::function<void(Vec2)> onPointerUp;
    std::function<void()> onPointerCancel;
    std::function<void(bool active)> onActive;

    // For the event callbacks (web_window.cpp).
    struct Events;

private:
    WebWindow() = default;
    void setSeen(bool visible, bool focused);
    void down(Vec2 px);
    void move(Vec2 px);
    void up(Vec2 px);
    void cancel();

    std::string selector_;
    int context_ = 0;
    int width_ = 1;
    int height_ = 1;
    bool visible_ = true;
    bool focused_ = true;
    bool held_ = false;
    bool byMouse_ = false;
    long finger_ = -1;
    Vec2 last_{};
    double lastTick_ = 0;
};

}  // namespace ck

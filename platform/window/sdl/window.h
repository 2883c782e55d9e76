// Window: the game's desktop window (SDL2) with an OpenGL 3.3 core context (functions loaded by
// libepoxy), the player's mouse and touch input, resizing and the frame clock.
//
// Pointer events follow the UI's rule (see platform/ui/ui_input.h): each primary press (left
// mouse button, or the first finger down) is offered to the scene's UiInput first; a press on a
// button belongs to the UI with its release (the button is pressed on release) and never reaches
// ck::PointerInput; any other press, its moves and its release go to ck::PointerInput, where the
// game's shooting reads them. Touch-generated mouse events are ignored so a tap is not seen
// twice. A resize updates ck::Screen and UiInput's screen size (the canvas scales with it).
// Escape calls onEscape (the app binds the game's pause control to it); closing the window makes
// pumpEvents return false. Losing focus while the pointer is down cancels the hold, as a page
// does when it is hidden: the shot stops without counting as a release (the colour stays), and a
// held button is not pressed.
//
// How the app drives a windowed run (the renderer's header has the full sequence):
//     auto window = ck::Window::open(options, error);   // null when there is no display
//     auto renderer = ck::GlRenderer::create({}, error);
//     window->onEscape = [&] { /* pause or resume */ };
//     while (window->pumpEvents(scene)) {
//         loop.advance(window->frameSeconds());
//         renderer->render(scene, window->drawableSize());
//         window->present();
//     }
// Shutdown order: the scene first (its SdlMixer closes the sound device), then the renderer,
// then the window, whose destruction deletes the GL context and closes SDL's video.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/math.h"
#include "platform/input/screen.h"
#include "platform/window/window_api.h"

namespace ck {

class Scene;

struct WindowOptions {
    std::string title = "Chroma Keep";
    int width = Screen::kDefaultWidth;
    int height = Screen::kDefaultHeight;
    bool resizable = true;
    bool vsync = true;
    // Not shown on screen (tests and screenshot runs draw offscreen anyway).
    bool hidden = false;
    // Frames per second are kept at or below this when vsync does not pace present() (0: no cap),
    // so a display without vsync does not spin a core.
    int maxFps = 240;
};

class Window : public PointerHooks {
public:
    // Opens the window and makes its GL context current. Null, with the reason in `error`, when
    // there is no display or no OpenGL 3.3 core context.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending event for `scene` (its PointerInput, UiInput and Screen systems, each
    // optional). Returns false once the player has closed the window.
    bool pumpEvents(Scene& scene);
    // Shows the frame drawn since the previous call (waits for vsync when it is on).
    void present();
    // Real seconds since the previous call (1/60 the first time), at least 0.1 ms (never a frame
    // of no time) and at most 1 s (a window dragged or a process stopped in a debugger does not
    // jump the game).
    float frameSeconds();

    // Size of the GL framebuffer in pixels (what ck::Screen holds), and of the window in its
    // own coordinates (they differ on high-density displays).
    Vec2 drawableSize() const;
    Vec2 windowSize() const;
    bool vsync() const { return vsync_; }

    // Called on each Escape key press (not on key repeat).
    std::function<void()> onEscape;

    // When set, the pointer hooks (PointerHooks: onPointerDown, onPointerMove, onPointerUp,
    // onPointerCancel) take the primary pointer's events instead of the scene's UiInput and
    // PointerInput (for an app that routes input through its own session object, which must
    // then apply the same UI-first rule). Positions in drawable pixels; onPointerUp gets the
    // release point (a router whose release takes no point should move there first). A router
    // that sets the other hooks without onPointerCancel gets a release when the hold is taken
    // away (focus lost).

    // The default routing of the primary pointer, as the event handlers use it when the hooks
    // above are not set (also for scripted sessions in a window and tests); drawable pixels.
    void pointerDown(Scene& scene, Vec2 px);
    void pointerMove(Scene& scene, Vec2 px);
    void pointerUp(Scene& scene, Vec2 px);
    void pointerCancel(Scene& scene);

private:
    struct Impl;
    explicit Window(std::unique_ptr<Impl> impl);
    void syncSize(Scene& scene);
    std::unique_ptr<Impl> impl_;
    bool vsync_ = false;
    bool held_ = false;
    bool uiCaptured_ = false;
    bool quit_ = false;
    std::uint64_t lastTick_ = 0;
    std::uint64_t lastPresent_ = 0;
    std::int64_t finger_ = -1;
};

}  // namespace ck

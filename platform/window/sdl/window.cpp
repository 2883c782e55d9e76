// Window on SDL2: the GL context, event translation and the frame clock.
#include "platform/window/sdl/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include "platform/core/scene.h"
#include "platform/input/pointer_input.h"
#include "platform/input/screen.h"
#include "platform/ui/ui_input.h"

namespace ck {

struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    int maxFps = 0;

    // Also runs when open() gives up halfway, so either handle may still be null. The context goes
    // before the window it was made for.
    ~Impl() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        // SDL counts the users of each subsystem, so this gives back only the reference taken in
        // open().
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // The sound backend keeps its own part of SDL open while it lives.
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
};

Window::Window(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
Window::~Window() = default;

// Returns null with the reason in `error` on failure; on success `error` is left as it was. The
// new context is current on the calling thread afterwards.
std::unique_ptr<Window> Window::open(const WindowOptions& options, std::string& error) {
    // The click that brings the window to the front also arrives as a button press, instead of
    // being used up by the focus change.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();  // from here on, its destructor closes what was opened
    impl->maxFps = std::max(0, options.maxFps);
    // SDL reads these attributes while it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // drawing happens offscreen; see GlRenderer
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    int w = std::clamp(options.width, 64, 16384), h = std::clamp(options.height, 64, 16384);
    impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                    SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!impl->window) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    impl->context = SDL_GL_CreateContext(impl->window);
    if (!impl->context) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    // epoxy asks the current context for its version, so this has to follow SDL_GL_MakeCurrent. It
    // reports 3.3 as 33.
    if (epoxy_gl_version() < 33) {
        error = "the OpenGL context is older than 3.3";
        return nullptr;
    }
    SDL_StopTextInput();
    bool vsync = false;
    // Interval -1 is adaptive sync, where a late frame is shown at once; drivers without it
    // refuse, and plain sync (1) is tried next. `vsync` stays false when both are refused.
    if (options.vsync)
        vsync = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
    else
        SDL_GL_SetSwapInterval(0);
    std::unique_ptr<Window> win(new Window(std::move(impl)));
    win->vsync_ = vsync;
    return win;
}

Vec2 Window::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
}

// In the window's own coordinates, which on a high-DPI display are fewer than the drawable's
// pixels. Kept at 1 or more because pumpEvents divides by it.
Vec2 Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
}

// Gives the scene's systems the drawable size in pixels, the same units the pointer positions are
// converted to. Either system may be absent.
void Window::syncSize(Scene& scene) {
    Vec2 d = drawableSize();
    if (Screen* s = scene.system<Screen>())
        if (s->size() != d) s->resize(static_cast<int>(d.x), static_cast<int>(d.y));
    if (UiInput* ui = scene.system<UiInput>()) ui->setScreenSize(d);
}

// One press at a time: a second one while `held_` is set is ignored. The UI is asked first, and
// its answer is kept in `uiCaptured_` so that the release or cancel goes to whichever side took
// the press.
void Window::pointerDown(Scene& scene, Vec2 px) {
    if (held_) return;
    held_ = true;
    UiInput* ui = scene.system<UiInput>();
    uiCaptured_ = ui && ui->pointerDown(px);
    if (uiCaptured_) return;
    if (PointerInput* p = scene.system<PointerInput>()) p->press(px);
}

void Window::pointerMove(Scene& scene, Vec2 px) {
    if (held_ && uiCaptured_) return;  // the UI's press: the game does not see it move
    // Moves with nothing held reach the game too.
    if (PointerInput* p = scene.system<PointerInput>()) p->move(px);
}

void Window::pointerUp(Scene& scene, Vec2 px) {
    if (!held_) return;
    held_ = false;
    if (uiCaptured_) {
        uiCaptured_ = false;
        if (UiInput* ui = scene.system<UiInput>()) ui->pointerUp(px);
        return;
    }
    if (PointerInput* p = scene.system<PointerInput>()) {
        // The release carries no position, so the pointer is first brought to where it was let go.
        p->move(px);
        p->release();
    }
}

// Ends the press without a release: the side that took it is told to drop it. Does nothing when no
// press is held.
void Window::pointerCancel(Scene& scene) {
    if (!held_) return;
    held_ = false;
    if (uiCaptured_) {
        uiCaptured_ = false;
        if (UiInput* ui = scene.system<UiInput>()) ui->pointerCancel();
        return;
    }
    if (PointerInput* p = scene.system<PointerInput>()) p->cancel();
}

// Handles every waiting event and returns false once a quit or close has been seen. Pointer events
// go to the window's callbacks where they are set, otherwise to the scene through the methods
// above; both ways share `held_`, so a press is ended once.
bool Window::pumpEvents(Scene& scene) {
    syncSize(scene);
    Vec2 drawable = drawableSize(), win = windowSize();
    // Mouse positions come in window coordinates: with a window 400 wide and a drawable 800 wide,
    // x = 100 becomes pixel 200.
    auto fromWindow = [&](int x, int y) {
        return Vec2{static_cast<float>(x) * drawable.x / win.x,
                    static_cast<float>(y) * drawable.y / win.y};
    };
    // Touch positions come as fractions of the window, 0 to 1, so they scale by the drawable
    // alone.
    auto fromTouch = [&](float x, float y) { return Vec2{x * drawable.x, y * drawable.y}; };
    auto down = [&](Vec2 p) {
        // `held_` is left to pointerDown here; setting it first would make that method ignore the
        // press.
        if (!onPointerDown) return pointerDown(scene, p);
        if (held_) return;
        held_ = true;
        onPointerDown(p);
    };
    auto move = [&](Vec2 p) { onPointerMove ? onPointerMove(p) : pointerMove(scene, p); };
    auto up = [&](Vec2 p) {
        if (!onPointerUp) return pointerUp(scene, p);
        if (!held_) return;
        held_ = false;
        onPointerUp(p);
    };
    // Without a cancel callback, a press that went to onPointerDown is ended as an ordinary
    // release at `p`, so it does not stay down.
    auto cancel = [&](Vec2 p) {
        if (!held_) return;
        if (onPointerCancel) {
            held_ = false;
            onPointerCancel();
        } else if (onPointerDown) {
            up(p);
        } else {
            pointerCancel(scene);
        }
    };
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                    e.window.event == SDL_WINDOWEVENT_RESIZED) {
                    // The lambdas hold these sizes by reference, so events later in the same batch
                    // are converted with the new ones.
                    syncSize(scene);
                    drawable = drawableSize();
                    win = windowSize();
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && held_) {
                    // Switching windows is not a release: the player never let go, so the
                    // ammunition keeps its colour.
                    int x = 0, y = 0;
                    // The focus event has no position of its own, so the mouse is asked for one.
                    SDL_GetMouseState(&x, &y);
                    cancel(fromWindow(x, y));
                    // Forgets the finger, so its later motion and lift no longer match and are
                    // ignored.
                    finger_ = -1;
                } else if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    quit_ = true;
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat && onEscape) onEscape();
                break;
            case SDL_MOUSEBUTTONDOWN:
                // SDL also reports touches as mouse events under this id; they are skipped here
                // because the finger events below already handle them.
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    down(fromWindow(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    up(fromWindow(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) move(fromWindow(e.motion.x, e.motion.y));
                break;
            case SDL_FINGERDOWN:
                // Only the first finger counts, and none while the mouse holds a press. Its id is
                // kept so that the others' motion and lifts are told apart from it.
                if (finger_ < 0 && !held_) {
                    finger_ = static_cast<std::int64_t>(e.tfinger.fingerId);
                    down(fromTouch(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_FINGERMOTION:
                if (static_cast<std::int64_t>(e.tfinger.fingerId) == finger_)
                    move(fromTouch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (static_cast<std::int64_t>(e.tfinger.fingerId) == finger_) {
                    finger_ = -1;
                    up(fromTouch(e.tfinger.x, e.tfinger.y));
                }
                break;
            default:
                break;
        }
    }
    return !quit_;
}

// Shows the frame, then waits out the rest of the shortest frame `maxFps` allows (0 for no limit).
// At 60 a frame lasts at least 16.7 ms, so after 10 ms it sleeps 7, rounded to whole milliseconds.
void Window::present() {
    SDL_GL_SwapWindow(impl_->window);
    const std::uint64_t freq = SDL_GetPerformanceFrequency();
    if (impl_->maxFps > 0 && lastPresent_ != 0) {
        double minSeconds = 1.0 / impl_->maxFps;
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - lastPresent_) /
                       static_cast<double>(freq);
        if (spent < minSeconds)
            SDL_Delay(static_cast<Uint32>(std::lround((minSeconds - spent) * 1000.0)));
    }
    // Read after the wait, so the next frame is measured from the end of this one, sleep included.
    lastPresent_ = SDL_GetPerformanceCounter();
}

// Seconds since the previous call, or 1/60 on the first, when there is nothing to measure from. A
// long stop counts as one second at most: after 5 s away the result is 1.
float Window::frameSeconds() {
    std::uint64_t now = SDL_GetPerformanceCounter();
    float dt = 1.0f / 60.0f;
    if (lastTick_ != 0)
        dt = static_cast<float>(static_cast<double>(now - lastTick_) /
                                static_cast<double>(SDL_GetPerformanceFrequency()));
    lastTick_ = now;
    // Never a frame of no time: two reads in the same tick would give one, and a recorded session
    // must replay with frames the script protocol accepts (a length above 0).
    return std::clamp(dt, 1e-4f, 1.0f);
}

}  // namespace ck

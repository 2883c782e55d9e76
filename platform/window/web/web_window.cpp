// WebWindow on emscripten's HTML5 API: the WebGL2 context (and its loss), touch and mouse events,
// visibility, focus and the frame clock.
#include "platform/window/web/web_window.h"

#include <emscripten/html5.h>
#include <emscripten/html5_webgl.h>

#include <algorithm>
#include <cmath>

namespace ck {

// Turns browser events into calls of the pointer hooks and onActive. open() makes the context
// first, then registers the static handlers below with the window's own address as their data; the
// destructor removes them again. Touch and mouse handlers end in down(), move(), up() and
// cancel(), which share held_ so that one press is followed at a time, while finger_ and byMouse_
// tell which device holds it. The visibility, focus and context handlers each change one of three
// flags through setSeen(), which alone calls onActive. Pointer positions and the canvas size are
// both scaled by pixelRatio().
struct WebWindow::Events {
    static EM_BOOL touch(int type, const EmscriptenTouchEvent* e, void* data) {
        auto& w = *static_cast<WebWindow*>(data);
        const double ratio = w.pixelRatio();
        for (int i = 0; i < e->numTouches; ++i) {
            const EmscriptenTouchPoint& t = e->touches[i];
            // The list also carries fingers that did not change in this event. Without this check,
            // lifting a second finger would end the hold of the primary one, which is still down.
            if (!t.isChanged) continue;
            const Vec2 px{static_cast<float>(t.targetX * ratio), static_cast<float>(t.targetY * ratio)};
            if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
                // A finger becomes the primary pointer only when nothing is held. With finger 0
                // down, the start of finger 1 is dropped, and its later moves and release fail the
                // identifier test. An identifier can be 0, so -1 stands for no finger.
                if (w.finger_ < 0 && !w.held_) {
                    w.finger_ = t.identifier;
                    w.byMouse_ = false;
                    w.down(px);
                }
            } else if (t.identifier == w.finger_) {
                if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                    w.move(px);
                } else if (type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
                    w.finger_ = -1;
                    w.cancel();
                } else {
                    w.finger_ = -1;
                    w.up(px);
                }
            }
        }
        return EM_TRUE;  // no scrolling, no zoom, no mouse events made from the touch
    }

    static EM_BOOL mouse(int type, const EmscriptenMouseEvent* e, void* data) {
        auto& w = *static_cast<WebWindow*>(data);
        const double ratio = w.pixelRatio();
        const Vec2 px{static_cast<float>(e->targetX * ratio), static_cast<float>(e->targetY * ratio)};
        if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
            if (e->button != 0 || w.held_) return EM_FALSE;
            w.byMouse_ = true;
            w.down(px);
        } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
            // While a finger is the primary pointer the mouse must not steer it. With no press at
            // all, move() drops the event, so hovering never reaches the hooks.
            if (w.finger_ < 0) w.move(px);
        } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
            // Takes only the left-button release of a press the mouse itself began. byMouse_ keeps
            // its value after a release, so held_ has to be tested with it.
            if (e->button != 0 || !w.held_ || !w.byMouse_) return EM_FALSE;
            w.up(px);
        }
        return EM_TRUE;
    }

    static EM_BOOL visibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
        auto& w = *static_cast<WebWindow*>(data);
        w.setSeen(!e->hidden, w.focused_, w.drawable_);
        return EM_FALSE;
    }

    static EM_BOOL focus(int type, const EmscriptenFocusEvent*, void* data) {
        auto& w = *static_cast<WebWindow*>(data);
        w.setSeen(w.visible_, type == EMSCRIPTEN_EVENT_FOCUS, w.drawable_);
        return EM_FALSE;
    }

    static EM_BOOL contextLost(int, const void*, void* data) {
        auto& w = *static_cast<WebWindow*>(data);
        if (w.onContextLost) w.onContextLost();
        w.setSeen(w.visible_, w.focused_, false);
        return EM_TRUE;  // the browser then offers the context back
    }

    static EM_BOOL contextRestored(int, const void*, void* data) {
        auto& w = *static_cast<WebWindow*>(data);
        // With no hook set the restore counts as done. A hook that returns false leaves drawable_
        // false, so active() stays false even when the page is in view.
        const bool remade = !w.onContextRestored || w.onContextRestored();
        w.setSeen(w.visible_, w.focused_, remade);
        return EM_TRUE;
    }
};

namespace {

struct QualityLevel {
    Quality quality;
    const char* name;
    double pixelRatioCap;
};
constexpr QualityLevel kQualities[] = {{Quality::Low, "low", 1.0},
                                       {Quality::Standard, "standard", 1.75},
                                       {Quality::High, "high", 3.0}};

const QualityLevel& levelOf(Quality quality) {
    for (const QualityLevel& q : kQualities)
        if (q.quality == quality) return q;
    // Reached only by a value outside the three enumerators, such as one cast from an integer. The
    // index means Standard, so it depends on the order of the table.
    return kQualities[1];
}

}  // namespace

// The match is exact, case included: "high" gives Quality::High, "High" gives nullopt.
std::optional<Quality> qualityFromName(std::string_view name) {
    for (const QualityLevel& q : kQualities)
        if (name == q.name) return q.quality;
    return std::nullopt;
}

const char* qualityName(Quality quality) {
    return levelOf(quality).name;
}

double pixelRatioCap(Quality quality) {
    return levelOf(quality).pixelRatioCap;
}

std::unique_ptr<WebWindow> WebWindow::open(const std::string& selector, Quality quality,
                                           std::string& error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    // The renderer draws straight into the canvas (RendererOptions::drawToWindow): its depth
    // buffer and, at High, its antialiasing are the canvas's own.
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = quality == Quality::High ? EM_TRUE : EM_FALSE;
    attrs.preserveDrawingBuffer = EM_FALSE;  // kept, it would cost a full-frame copy each frame
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
        emscripten_webgl_create_context(selector.c_str(), &attrs);
    // A valid handle is positive; zero or a negative result code means that no context was made.
    if (context <= 0) {
        error = "this browser offers no WebGL2";
        return nullptr;
    }
    if (emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        error = "cannot use the WebGL2 context";
        // No WebWindow owns the context yet, so no destructor would free it on this path.
        emscripten_webgl_destroy_context(context);
        return nullptr;
    }
    std::unique_ptr<WebWindow> w(new WebWindow());
    w->selector_ = selector;
    w->quality_ = quality;
    w->context_ = static_cast<int>(context);
    const char* target = w->selector_.c_str();
    // The handlers keep this raw address. Moving the unique_ptr leaves the object where it is, so
    // the address holds until the destructor removes the handlers.
    void* self = w.get();
    emscripten_set_touchstart_callback(target, self, EM_FALSE, &Events::touch);
    emscripten_set_touchmove_callback(target, self, EM_FALSE, &Events::touch);
    emscripten_set_touchend_callback(target, self, EM_FALSE, &Events::touch);
    emscripten_set_touchcancel_callback(target, self, EM_FALSE, &Events::touch);
    emscripten_set_mousedown_callback(target, self, EM_FALSE, &Events::mouse);
    // Moves and releases outside the canvas still belong to a press that started on it.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_FALSE,
                                      &Events::mouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, self, EM_FALSE,
                                    &Events::mouse);
    emscripten_set_webglcontextlost_callback(target, self, EM_FALSE, &Events::contextLost);
    emscripten_set_webglcontextrestored_callback(target, self, EM_FALSE, &Events::contextRestored);
    emscripten_set_visibilitychange_callback(self, EM_FALSE, &Events::visibility);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, &Events::focus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, &Events::focus);
    // The page may have been opened in a background tab, and visibilitychange reports only later
    // changes. The flag is set directly, without onActive, so the caller has to read active() once
    // after open().
    EmscriptenVisibilityChangeEvent status{};
    if (emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS)
        w->visible_ = !status.hidden;
    w->syncSize();
    return w;
}

// Removes each handler that open() registered, on the same targets, before the context goes. A
// handler left behind would be called with the address of a destroyed window.
WebWindow::~WebWindow() {
    const char* target = selector_.c_str();
    emscripten_set_touchstart_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchmove_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchend_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_touchcancel_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousedown_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextlost_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_webglcontextrestored_callback(target, nullptr, EM_FALSE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

// A device ratio that is not finite or not positive counts as 1. A device at 2.625 gives 1.75 at
// Standard and 2.625 at High; one at 1.5 gives 1.5 at both.
double WebWindow::densityCeiling() const {
    const double r = emscripten_get_device_pixel_ratio();
    const double device = std::isfinite(r) && r > 0 ? std::clamp(r, 0.25, 8.0) : 1.0;
    return std::min(device, pixelRatioCap(quality_));
}

double WebWindow::pixelRatio() const {
    const double ceiling = densityCeiling();
    // A ceiling below 1, as on a page zoomed out to 0.8, is returned as it is: std::clamp needs
    // its lower bound not to exceed the upper one. With a ceiling of 1.75, a density of 1.2 gives
    // 1.2 and the initial 8 gives 1.75.
    return ceiling <= 1.0 ? ceiling : std::clamp(density_, 1.0, ceiling);
}

void WebWindow::setDensity(double pixelsPerCssPixel) {
    // 0.5 becomes 1. A value that is not finite becomes 8, which lies above every quality's cap
    // and so limits nothing.
    density_ = std::isfinite(pixelsPerCssPixel) ? std::clamp(pixelsPerCssPixel, 1.0, 8.0) : 8.0;
}

bool WebWindow::syncSize() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(selector_.c_str(), &cssW, &cssH);
    const double ratio = pixelRatio();
    auto pixels = [&](double css) {
        // At ratio 1.75, 411 CSS pixels make 719.25 and round to 719. An element of no size still
        // gets one pixel, and the clamp comes before the cast so that the value fits an int.
        const double px = std::isfinite(css) ? std::round(css * ratio) : 1.0;
        return static_cast<int>(std::clamp(px, 1.0, 16384.0));
    };
    const int w = pixels(cssW), h = pixels(cssH);
    // Setting a canvas's size clears its drawing buffer even when the size is the same, so an
    // unchanged size must return before that call.
    if (w == width_ && h == height_) return false;
    width_ = w;
    height_ = h;
    emscripten_set_canvas_element_size(selector_.c_str(), w, h);
    return true;
}

Vec2 WebWindow::drawableSize() const {
    return {static_cast<float>(width_), static_cast<float>(height_)};
}

float WebWindow::frameSeconds() {
    const double now = emscripten_get_now();
    float dt = 1.0f / 60.0f;
    // The clock counts milliseconds. A lastTick_ of 0 means there is no previous frame to measure
    // from, and the 1/60 s above stands.
    if (lastTick_ != 0) dt = static_cast<float>((now - lastTick_) / 1000.0);
    lastTick_ = now;
    return std::isfinite(dt) ? std::clamp(dt, 0.0f, 1.0f) : 1.0f / 60.0f;
}

// Stores the three flags and acts only when their conjunction changes. Hiding a tab can bring both
// a visibility change and a blur: the first calls onActive(false), the second finds the page
// already inactive and returns. The flags are stored before any hook runs, so a hook that asks
// active() gets the new answer.
void WebWindow::setSeen(bool visible, bool focused, bool drawable) {
    const bool was = active();
    visible_ = visible;
    focused_ = focused;
    drawable_ = drawable;
    if (was == active()) return;
    if (!active()) {
        // The hold is cancelled before onActive(false) goes out. With finger_ cleared and held_
        // false, the real release that may still arrive matches nothing and is ignored.
        if (held_) {
            finger_ = -1;
            cancel();
        }
    } else {
        lastTick_ = 0;  // the time away is not played
    }
    if (onActive) onActive(active());
}

void WebWindow::down(Vec2 px) {
    if (held_) return;
    held_ = true;
    last_ = px;
    if (onPointerDown) onPointerDown(px);
}

void WebWindow::move(Vec2 px) {
    if (!held_) return;
    last_ = px;
    if (onPointerMove) onPointerMove(px);
}

// held_ is cleared before the hook runs, and a release after a cancel() stops at the first line.
// One press therefore ends in either an up or a cancel, not both.
void WebWindow::up(Vec2 px) {
    if (!held_) return;
    held_ = false;
    last_ = px;
    if (onPointerUp) onPointerUp(px);
}

void WebWindow::cancel() {
    if (!held_) return;
    held_ = false;
    if (onPointerCancel) onPointerCancel();
}

}  // namespace ck

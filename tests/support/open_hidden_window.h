// Opens a hidden window with the OpenGL renderer, for the tests and benchmarks that draw (on Xvfb
// with Mesa's software renderer under make test). Without a display, a window or a context the
// window and renderer stay null and `skipReason` says why.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/gl/gl_renderer.h"
#include "platform/window/sdl/window.h"

namespace test_window {

// The renderer is declared after the window, so it goes first: its GL objects need the window's
// context.
struct HiddenWindow {
    std::unique_ptr<ck::Window> window;
    std::unique_ptr<ck::GlRenderer> renderer;
    std::string skipReason;
};

inline HiddenWindow openHiddenWindow(int width, int height,
                                     const ck::RendererOptions& renderer = {}) {
    HiddenWindow w;
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        w.skipReason = "no DISPLAY (run under xvfb-run)";
        return w;
    }
    ck::WindowOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.vsync = false;
    options.maxFps = 0;
    std::string error;
    w.window = ck::Window::open(options, error);
    if (!w.window) {
        w.skipReason = "no window: " + error;
        return w;
    }
    w.renderer = ck::GlRenderer::create(renderer, error);
    if (!w.renderer) {
        w.skipReason = "no renderer: " + error;
        w.window.reset();
    }
    return w;
}

}  // namespace test_window

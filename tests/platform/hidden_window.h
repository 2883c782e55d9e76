// A hidden window with the OpenGL renderer, for the tests that draw and read pixels back (on Xvfb
// with Mesa's software renderer under make test). Without a display, a window or a context the
// window and renderer stay null and `skipReason` says why.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/gl/gl_renderer.h"
#include "platform/window/sdl/window.h"

namespace test_window {

struct HiddenWindow {
    std::unique_ptr<ck::Window> window;
    std::unique_ptr<ck::GlRenderer> renderer;
    std::string skipReason;
};

inline HiddenWindow openHiddenWindow(int width, int height) {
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
    w.renderer = ck::GlRenderer::create({}, error);
    if (!w.renderer) {
        w.skipReason = "no renderer: " + error;
        w.window.reset();
    }
    return w;
}

// A test suite that draws into one hidden window of width x height pixels, opened for the whole
// suite. Tests call `GTEST_SKIP() << skipReason_` first when `renderer_` is null.
template <int Width, int Height>
class HiddenWindowSuite : public ::testing::Test {
protected:
    static constexpr int kWidth = Width, kHeight = Height;
    static void SetUpTestSuite() {
        HiddenWindow w = openHiddenWindow(Width, Height);
        window_ = std::move(w.window);
        renderer_ = std::move(w.renderer);
        skipReason_ = w.skipReason;
    }
    static void TearDownTestSuite() {
        renderer_.reset();
        window_.reset();
    }

    static inline std::unique_ptr<ck::Window> window_;
    static inline std::unique_ptr<ck::GlRenderer> renderer_;
    static inline std::string skipReason_;
};

}  // namespace test_window

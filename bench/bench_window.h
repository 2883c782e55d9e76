// A hidden window with the OpenGL renderer, for the benchmarks that draw. Needs a display (run
// them under xvfb-run); without one, or when the window or renderer cannot be made, the
// benchmark is marked skipped with the reason and null is returned.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/gl/gl_renderer.h"
#include "platform/window/sdl/window.h"

namespace bench {

struct DrawingWindow {
    // The renderer goes first: its GL objects need the window's context.
    ~DrawingWindow() {
        renderer.reset();
        window.reset();
    }
    std::unique_ptr<ck::Window> window;
    std::unique_ptr<ck::GlRenderer> renderer;
};

inline std::unique_ptr<DrawingWindow> openDrawingWindow(benchmark::State& state, int width,
                                                        int height, int samples = -1) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under xvfb-run");
        return nullptr;
    }
    ck::WindowOptions options;
    options.width = width;
    options.height = height;
    options.hidden = true;
    options.vsync = false;
    options.maxFps = 0;
    std::string error;
    auto out = std::make_unique<DrawingWindow>();
    out->window = ck::Window::open(options, error);
    if (!out->window) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    ck::RendererOptions ro;
    ro.samples = samples;
    out->renderer = ck::GlRenderer::create(ro, error);
    if (!out->renderer) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    return out;
}

}  // namespace bench

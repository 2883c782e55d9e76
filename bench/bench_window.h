// A hidden window with the OpenGL renderer, for the benchmarks that draw. Needs a display (run
// them under xvfb-run); without one, or when the window or renderer cannot be made, the
// benchmark is marked skipped with the reason and null is returned.
#pragma once

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/render/gl/gl_renderer.h"
#include "platform/window/sdl/window.h"
#include "tests/support/open_hidden_window.h"

namespace bench {

// The window and its renderer; the renderer goes first, as its GL objects need the window's
// context.
using DrawingWindow = test_window::HiddenWindow;

inline std::unique_ptr<DrawingWindow> openDrawingWindow(benchmark::State& state, int width,
                                                        int height, int samples = -1) {
    ck::RendererOptions ro;
    ro.samples = samples;
    auto out = std::make_unique<DrawingWindow>(test_window::openHiddenWindow(width, height, ro));
    if (!out->renderer) {
        state.SkipWithError(out->skipReason.c_str());
        return nullptr;
    }
    return out;
}

}  // namespace bench

// A hidden window with the OpenGL renderer, for the tests that draw and read pixels back (on Xvfb
// with Mesa's software renderer under make test): a suite that opens one for all its tests, and
// the pixels it reads back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gl/gl_renderer.h"
#include "platform/window/sdl/window.h"
#include "tests/support/open_hidden_window.h"

namespace test_window {

// The pixels read back from the renderer, `w` by `h`, row after row.
struct Pixels {
    std::vector<ck::Rgba8> px;
    int w = 0, h = 0;
    // The pixel at (x, y), or the nearest one on the edge for a point outside.
    ck::Rgba8 at(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                  static_cast<std::size_t>(x)];
    }
};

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
    // What the renderer last drew, read back into a `Picture` (anything with px, w and h); a test
    // failure when it cannot be read.
    template <class Picture>
    static Picture readBack() {
        Picture p;
        EXPECT_TRUE(renderer_->readPixels(p.px, p.w, p.h));
        return p;
    }

    static inline std::unique_ptr<ck::Window> window_;
    static inline std::unique_ptr<ck::GlRenderer> renderer_;
    static inline std::string skipReason_;
};

}  // namespace test_window

// A phone on its side as a player sees it: the game drawn in a hidden window of 915 x 412 (Xvfb
// with Mesa's software renderer under make test), the field reaching both edges of the screen.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./build/default/ck_game_tests
//   --gtest_filter='LandscapePicture*'
#include <gtest/gtest.h>

#include "game/scene/game_session.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/window/sdl/window.h"
#include "tests/game/scene/session_picture_suite.h"
#include "tests/platform/window/hidden_window.h"

namespace {

constexpr int kWidth = 915, kHeight = 412;

bool field(ck::Rgba8 p) {
    return p.g > p.r + 10 && p.g > p.b + 10;
}

class LandscapePicture : public session_test::SessionPictureSuite<kWidth, kHeight> {};

TEST_F(LandscapePicture, TheFieldFillsTheWidth) {
    if (setUpStopped()) return;
    for (int i = 0; i < 3; ++i) s().advance(1.0f / 60);
    renderer_->render(s().scene(), window_->drawableSize());
    const auto p = readBack<test_window::Pixels>();
    ASSERT_EQ(p.w, kWidth);
    // Down both edges, from just under the HUD to the castle's level.
    int off = 0;
    for (int y = kHeight * 3 / 10; y < kHeight * 8 / 10; y += 8)
        for (int x : {3, kWidth - 4}) off += field(p.at(x, y)) ? 0 : 1;
    EXPECT_EQ(off, 0);
}

}  // namespace

// The cues as a player sees them: the game drawn in a hidden window (Xvfb with Mesa's software
// renderer under make test) and its pixels read back around a hit, after a castle hit and in rage
// mode. Skips, saying why, only where no display exists at all.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./build/default/ck_game_tests --gtest_filter='FeelPicture*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/castle/tower.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_generator.h"
#include "game/scene/game_session.h"
#include "game/weapons/rage_system.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/window/sdl/window.h"
#include "tests/game/scene/session_picture_suite.h"
#include "tests/game/scene/session_player.h"
#include "tests/platform/window/hidden_window.h"

namespace {

constexpr float kFrame = 1.0f / 60;
constexpr int kWidth = 360, kHeight = 640;

struct Picture : test_window::Pixels {
    // Pixels in the box (pixels, clipped to the picture) for which `test` holds.
    int count(int x0, int y0, int x1, int y1, const std::function<bool(ck::Rgba8)>& test) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                n += test(px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                             static_cast<std::size_t>(x)])
                         ? 1
                         : 0;
        return n;
    }
    int differing(const Picture& o, int y0, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < w; ++x) {
                const auto i = static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                               static_cast<std::size_t>(x);
                n += std::abs(px[i].r - o.px[i].r) + std::abs(px[i].g - o.px[i].g) +
                                 std::abs(px[i].b - o.px[i].b) >
                             24
                         ? 1
                         : 0;
            }
        return n;
    }
};

bool white(ck::Rgba8 p) {
    return p.r > 235 && p.g > 235 && p.b > 225;
}
bool reddish(ck::Rgba8 p) {
    return p.r > p.g + 60 && p.r > p.b + 60;
}

class FeelPicture : public session_test::SessionPictureSuite<kWidth, kHeight> {
protected:
    void SetUp() override {
        SessionPictureSuite::SetUp();
        if (setUpStopped()) return;
        frames(3);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) s().advance(kFrame);
    }
    Picture draw() {
        renderer_->render(s().scene(), window_->drawableSize());
        // CK_FEEL_SHOT_DIR keeps each picture for a person to look at.
        if (const char* dir = std::getenv("CK_FEEL_SHOT_DIR")) {
            std::string error;
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            renderer_->writeScreenshotPng(std::string(dir) + "/" + info->name() + "_" +
                                              std::to_string(shots_++) + ".png",
                                          error);
        }
        return readBack<Picture>();
    }
    Enemy& walker(bulletType colour, ck::Vec3 at) {
        return *session_test::spawnWalker(s(), colour, at);
    }

    int shots_ = 0;
};

TEST_F(FeelPicture, ACountedHitFlashesWhiteOverTheEnemyAndADeflectedOneDoesNot) {
    Enemy& red = walker(bulletType::Red, {-3, 0, 18});
    Enemy& blue = walker(bulletType::Blue, {3, 0, 18});
    Picture before = draw();
    red.Hit(bulletType::Red, 0.25f);  // counted
    blue.Hit(bulletType::Red, 0.25f);  // deflected: a red spark, no white flash
    s().advance(kFrame);
    Picture after = draw();
    auto around = [&](const Enemy& e, const Picture& p, bool (*test)(ck::Rgba8)) {
        const ck::Vec2 c = onScreen(e.object().position() + ck::Vec3{0, 1.2f, 0});
        const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
        return p.count(x - 25, y - 25, x + 25, y + 25, test);
    };
    EXPECT_EQ(around(red, before, white), 0);
    EXPECT_GT(around(red, after, white), 80) << "the flash region over the red walker";
    EXPECT_LT(around(blue, after, white), 20);
    EXPECT_GT(around(blue, after, reddish), around(blue, before, reddish) + 100)
        << "the red spark of the shot that bounced off the blue walker";
}

TEST_F(FeelPicture, ACastleHitShakesTheFieldAndReddensTheEdges) {
    Picture before = draw();
    s().tower()->GetDamage(10);
    // The shake starts with the hit: the same frame drawn again has moved.
    Picture shaken = draw();
    EXPECT_GT(shaken.differing(before, kHeight / 5, kHeight * 4 / 5), 1500);
    s().advance(kFrame);
    Picture flashed = draw();
    // The strips along the left and right edges, between the bars at the top and bottom.
    auto edges = [](const Picture& p) {
        return p.count(0, kHeight / 4, 8, kHeight * 3 / 4, reddish) +
               p.count(kWidth - 8, kHeight / 4, kWidth, kHeight * 3 / 4, reddish);
    };
    EXPECT_EQ(edges(before), 0);
    EXPECT_GT(edges(flashed), 8 * kHeight / 2);  // most of both strips
    frames(40);
    EXPECT_EQ(edges(draw()), 0) << "the flash is short";
}

TEST_F(FeelPicture, RageModeTintsTheFieldAndGlowsAtTheBorder) {
    Picture before = draw();
    for (int i = 0; i < 20; ++i) s().rageSystem()->ChangeRageValue(+1);
    ASSERT_TRUE(s().gameManager()->isRageActive);
    s().advance(kFrame);
    Picture raging = draw();
    // The field in the middle turns warmer: more red, less blue than before, at the same place.
    long warmth = 0;
    int n = 0;
    for (int y = kHeight / 3; y < kHeight / 2; y += 4)
        for (int x = kWidth / 4; x < kWidth * 3 / 4; x += 4) {
            const auto i = static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
            warmth += (raging.px[i].r - before.px[i].r) - (raging.px[i].b - before.px[i].b);
            ++n;
        }
    EXPECT_GT(warmth / n, 15);
    auto orange = [](ck::Rgba8 p) { return p.r > 200 && p.g > 90 && p.g < 200 && p.b < 110; };
    EXPECT_GT(raging.count(0, kHeight / 4, 6, kHeight * 3 / 4, orange), kHeight)
        << "the glowing border along the left edge";
    EXPECT_EQ(before.count(0, kHeight / 4, 6, kHeight * 3 / 4, orange), 0);
    // When rage mode runs out, the field is as it was.
    while (s().gameManager()->isRageActive) s().advance(kFrame);
    s().advance(kFrame);
    EXPECT_EQ(draw().count(0, kHeight / 4, 6, kHeight * 3 / 4, orange), 0);
}

}  // namespace

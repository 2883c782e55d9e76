// The colour-blind cue as players with each kind of colour vision see it: the game drawn in a
// hidden window (Xvfb with Mesa's software renderer under make test), a red and a blue walker on
// the field, and the picture passed through the Machado, Oliveira and Fernandes (2009) simulations
// of protanopia, deuteranopia and tritanopia at full severity, in linear RGB. In each, both
// colours must stand out from the field (contrast ratio 3:1 or more) and the two walkers' marks
// must differ in shape. Skips, saying why, only where no display exists at all.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./build/default/ck_game_tests
//   --gtest_filter='ColourCue*'
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/enemies/enemy.h"
#include "game/enemies/enemy_generator.h"
#include "game/feel/colour_marks.h"
#include "game/scene/game_session.h"
#include "platform/core/object.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/window/sdl/window.h"
#include "tests/game/feel/colour_vision.h"
#include "tests/game/scene/session_picture_suite.h"
#include "tests/game/scene/session_player.h"
#include "tests/platform/window/hidden_window.h"

namespace {

constexpr float kFrame = 1.0f / 60;

using colour_vision::contrast;
using colour_vision::kVisions;
using colour_vision::luminance;
using colour_vision::Vision;

struct Picture : test_window::Pixels {
    // The median luminance of the (2 r + 1)² pixels around a point: one colour of a surface,
    // whatever edge or speck lies in the box.
    float surface(ck::Vec2 c, int r, const Vision& v) const {
        std::vector<float> l;
        for (int y = -r; y <= r; ++y)
            for (int x = -r; x <= r; ++x)
                l.push_back(luminance(at(static_cast<int>(c.x) + x, static_cast<int>(c.y) + y), v));
        std::nth_element(l.begin(), l.begin() + static_cast<long>(l.size() / 2), l.end());
        return l[l.size() / 2];
    }
};

// The light pixels of a square around a mark's centre: its symbol's shape.
std::vector<bool> shapeAt(const Picture& p, ck::Vec2 c, int r, const Vision& v) {
    std::vector<bool> mask;
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            mask.push_back(
                luminance(p.at(static_cast<int>(c.x) + x, static_cast<int>(c.y) + y), v) > 0.6f);
    return mask;
}

int area(int r) {
    return (2 * r + 1) * (2 * r + 1);
}

int count(const std::vector<bool>& m) {
    return static_cast<int>(std::count(m.begin(), m.end(), true));
}

// Share of the two shapes' pixels that both have (1 for one shape, 0 for disjoint ones).
float overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    int both = 0, either = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i] ? 1 : 0;
        either += a[i] || b[i] ? 1 : 0;
    }
    return either ? static_cast<float>(both) / static_cast<float>(either) : 1.0f;
}

class ColourCuePicture : public session_test::SessionPictureSuite<540, 960> {
protected:
    void SetUp() override {
        SessionPictureSuite::SetUp();
        if (setUpStopped()) return;
        s().advance(kFrame);
        red = session_test::spawnWalker(s(), bulletType::Red, {-3, 0, 16});
        blue = session_test::spawnWalker(s(), bulletType::Blue, {3, 0, 16});
        ASSERT_TRUE(red && blue);
        // Stand still, so each picture shows them where they were placed.
        red->moving = blue->moving = false;
        s().advance(kFrame);
    }
    Picture draw() {
        renderer_->render(s().scene(), window_->drawableSize());
        return readBack<Picture>();
    }
    // The enemy's mark object (child 2 of its body).
    ck::Object& mark(Enemy& e) { return e.object().child(2); }

    Enemy* red = nullptr;
    Enemy* blue = nullptr;
};

TEST_F(ColourCuePicture, BothColoursStandOutFromTheFieldInEveryColourVision) {
    const Picture p = draw();
    // The torso of each walker, and the field between and below them.
    const ck::Vec2 redBody = onScreen(red->object().position() + ck::Vec3{0, 1.1f, 0});
    const ck::Vec2 blueBody = onScreen(blue->object().position() + ck::Vec3{0, 1.1f, 0});
    const ck::Vec2 field = onScreen({0, 0, 15});
    for (const Vision& v : kVisions) {
        SCOPED_TRACE(v.name);
        const float ground = p.surface(field, 4, v);
        EXPECT_GE(contrast(p.surface(redBody, 1, v), ground), 3.0f) << "red on the field";
        EXPECT_GE(contrast(p.surface(blueBody, 1, v), ground), 3.0f) << "blue on the field";
    }
}

TEST_F(ColourCuePicture, RedAndBlueCarryShapesThatStayApartInEveryColourVision) {
    const Picture on = draw();
    const ck::Vec2 redMark = onScreen(mark(*red).position());
    const ck::Vec2 blueMark = onScreen(mark(*blue).position());
    // Half the mark's width on screen, and a little more.
    const ck::Vec2 edge = onScreen(mark(*red).position() + ck::Vec3{0.6f, 0, 0});
    const int r = static_cast<int>(std::ceil(std::fabs(edge.x - redMark.x)));
    ASSERT_GE(r, 6) << "the marks are big enough to see";
    for (const Vision& v : kVisions) {
        SCOPED_TRACE(v.name);
        const std::vector<bool> crest = shapeAt(on, redMark, r, v);
        const std::vector<bool> shield = shapeAt(on, blueMark, r, v);
        EXPECT_GT(count(crest), area(r) / 8) << "the crest over the red walker";
        EXPECT_GT(count(shield), area(r) / 8) << "the shield over the blue walker";
        EXPECT_LT(overlap(crest, shield), 0.55f) << "the two symbols differ in shape";
    }

    // Switched off in the settings, neither walker carries a mark.
    ASSERT_EQ(s().tap("Pause"), "");
    s().advance(kFrame);
    ASSERT_EQ(s().tap("Settings"), "");
    s().advance(kFrame);
    ASSERT_EQ(s().tap("ColourCueToggle"), "");
    ASSERT_EQ(s().tap("SettingsBack"), "");
    ASSERT_EQ(s().tap("Resume"), "");
    s().advance(kFrame);
    s().advance(kFrame);
    const Picture off = draw();
    EXPECT_LT(count(shapeAt(off, redMark, r, kVisions[0])), area(r) / 40);
    EXPECT_LT(count(shapeAt(off, blueMark, r, kVisions[0])), area(r) / 40);
}

}  // namespace

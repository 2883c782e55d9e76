// The "Spawned" caption and its count read on what they are drawn over, upright (the sky) and on a
// phone on its side (the field): drawn in a hidden window (Xvfb with Mesa's software renderer
// under make test), the text's darkest ink against the commonest colour of its box is 4.5:1 or
// more. So do the HUD's counters above them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <tuple>

#include "game/scene/game_session.h"
#include "platform/core/scene.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/ui/ui_input.h"
#include "platform/window/sdl/window.h"
#include "tests/game/feel/colour_vision.h"
#include "tests/game/scene/session_picture_suite.h"
#include "tests/platform/window/hidden_window.h"

namespace {

// The best contrast in the label's box between any pixel and the box's commonest colour.
template <class Suite>
float labelContrast(Suite& t, const char* name) {
    t.s().advance(1.0f / 60);
    Suite::renderer_->render(t.s().scene(), Suite::window_->drawableSize());
    const auto p = Suite::template readBack<test_window::Pixels>();
    const ck::Object* o = t.s().scene().findByName(name);
    EXPECT_NE(o, nullptr) << name;
    if (!o) return 0;
    const std::optional<ck::Rect> r = t.s().ui().rectOnScreen(*o);
    EXPECT_TRUE(r.has_value()) << name;
    if (!r) return 0;
    std::map<std::tuple<int, int, int>, int> counts;
    const int x0 = static_cast<int>(r->x), x1 = static_cast<int>(r->x + r->width);
    const int y0 = static_cast<int>(r->y), y1 = static_cast<int>(r->y + r->height);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const ck::Rgba8 c = p.at(x, y);
            ++counts[{c.r, c.g, c.b}];
        }
    std::tuple<int, int, int> common{};
    int most = 0;
    for (const auto& [c, n] : counts)
        if (n > most) std::tie(common, most) = std::tie(c, n);
    const auto& vision = colour_vision::kVisions[0];
    const ck::Rgba8 back{static_cast<std::uint8_t>(std::get<0>(common)),
                         static_cast<std::uint8_t>(std::get<1>(common)),
                         static_cast<std::uint8_t>(std::get<2>(common)), 255};
    const float lb = colour_vision::luminance(back, vision);
    float best = 1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            best = std::max(
                best, colour_vision::contrast(colour_vision::luminance(p.at(x, y), vision), lb));
    return best;
}

class SpawnedCaptionUpright : public session_test::SessionPictureSuite<412, 915> {
    template <class S>
    friend float labelContrast(S&, const char*);
};
class SpawnedCaptionOnItsSide : public session_test::SessionPictureSuite<915, 412> {
    template <class S>
    friend float labelContrast(S&, const char*);
};

// And the HUD's counters above them: the coins, the level's earnings and the level.
const char* const kLabels[] = {"UnitCountCaption", "UnitCount", "coinTXT", "LevelCoins", "lvlTXT"};

TEST_F(SpawnedCaptionUpright, TheCaptionAndItsCountReadOnTheSky) {
    if (setUpStopped()) return;
    for (const char* name : kLabels) EXPECT_GE(labelContrast(*this, name), 4.5f) << name;
}

TEST_F(SpawnedCaptionOnItsSide, TheCaptionAndItsCountReadOnTheField) {
    if (setUpStopped()) return;
    for (const char* name : kLabels) EXPECT_GE(labelContrast(*this, name), 4.5f) << name;
}

}  // namespace

// The first-play hints: shown in order over a first level as the player does each thing once,
// never taking a press, over with the first level; none on a save that has finished a level,
// until the player switches them on again in Settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/game_data.h"
#include "game/feel/first_play_hints.h"
#include "game/feel/settings.h"
#include "game/scene/game_session.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"
#include "tests/game/scene/session_player.h"

namespace {

constexpr float kFrame = 1.0f / 30;

std::string hintText(GameSession& s) {
    if (!session_test::shown(s, "Hint")) return "";
    return s.scene().findByName("Hint")->get<ck::TextLabel>()->text;
}

// The distinct hints a played level shows, in order.
std::vector<std::string> playLevel(GameSession& s, float maxSeconds = 150) {
    session_test::AimingPlayer player(s);
    EXPECT_EQ(s.tap("Play"), "");
    std::vector<std::string> seen;
    for (float t = 0; t < maxSeconds && !session_test::shown(s, "result"); t += kFrame) {
        player.beforeFrame();
        s.advance(kFrame);
        const std::string h = hintText(s);
        if (!h.empty() && (seen.empty() || seen.back() != h)) seen.push_back(h);
    }
    if (maxSeconds > 100) {
        EXPECT_TRUE(session_test::shown(s, "result"));
    }
    return seen;
}

Settings stored(GameSession& s) {
    return settingsFromJson(s.store().find(kSettingsKey).value_or("{}")).value_or(Settings{});
}

TEST(FirstPlayHints, AFirstLevelTeachesEachStepInTurnAndTheEndOfTheLevelEndsThem) {
    GameSession s(session_test::quietSession());
    s.advance(kFrame);
    EXPECT_FALSE(session_test::shown(s, "Hint"));  // not on the menu
    const std::vector<std::string> seen = playLevel(s);
    // In their order; one the player has already done on the way (a kill before the colour was
    // ever flipped) is passed over.
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], kHintTexts[0]);
    EXPECT_EQ(seen[1], kHintTexts[1]);
    std::size_t next = 0;
    for (const std::string& h : seen) {
        while (next < kHintTexts.size() && kHintTexts[next] != h) ++next;
        EXPECT_LT(next, kHintTexts.size()) << h << " out of order";
    }
    EXPECT_EQ(seen.back(), kHintTexts[4]);  // the boss comes last in a level
    EXPECT_FALSE(session_test::shown(s, "Hint"));
    EXPECT_EQ(stored(s).hintStep, kHintCount);

    // Over for good: the next level shows none.
    ASSERT_EQ(s.tap("Continue"), "");
    s.advance(kFrame);
    EXPECT_TRUE(playLevel(s).empty());
}

TEST(FirstPlayHints, TheHintTakesNoPressAPressOnItFires) {
    GameSession s(session_test::quietSession());
    s.advance(kFrame);
    ASSERT_EQ(s.tap("Play"), "");
    for (int i = 0; i < 30; ++i) s.advance(kFrame);
    ASSERT_EQ(hintText(s), kHintTexts[0]);
    const auto rect = s.ui().rectOnScreen(*s.scene().findByName("Hint"));
    ASSERT_TRUE(rect);
    EXPECT_EQ(s.ui().hitTest(rect->center()), nullptr);
    const float before = s.scene().clock().time;
    s.pointerDown(rect->center());
    for (int i = 0; i < 10; ++i) s.advance(kFrame);
    EXPECT_GT(s.scene().clock().time, before);  // never paused
    EXPECT_EQ(hintText(s), kHintTexts[1]);      // the press fired
    s.pointerUp();
    s.advance(kFrame);
    EXPECT_EQ(hintText(s), kHintTexts[2]);  // and its release flipped the colour
}

SessionOptions finishedSave() {
    SessionOptions o = session_test::quietSession();
    GameData finished;
    finished.Lvl = 2;
    finished.unlockAmount = 0.15f;
    o.records = {{std::string(kGameDataKey), toJson(finished)}};
    return o;
}

TEST(FirstPlayHints, ASaveThatFinishedALevelShowsNoneUntilTheyAreSwitchedOnAgain) {
    GameSession s(finishedSave());
    s.advance(kFrame);
    ASSERT_EQ(s.tap("Play"), "");
    for (int i = 0; i < 60; ++i) s.advance(kFrame);
    EXPECT_EQ(hintText(s), "");
    ASSERT_EQ(s.tap("Pause"), "");
    s.advance(kFrame);
    EXPECT_FALSE(session_test::shown(s, "Hint"));
    // Off, then on again: from the first hint.
    for (const char* b : {"Settings", "HintsToggle", "HintsToggle", "SettingsBack", "Resume"}) {
        ASSERT_EQ(s.tap(b), "") << b;
        s.advance(kFrame);
    }
    EXPECT_EQ(stored(s).hints, true);
    EXPECT_EQ(stored(s).hintStep, 0);
    EXPECT_EQ(hintText(s), kHintTexts[0]);
}

TEST(FirstPlayHints, SwitchedOffTheyShowNone) {
    SessionOptions o = session_test::quietSession();
    Settings off;
    off.hints = false;
    o.records = {{std::string(kSettingsKey), toJson(off)}};
    GameSession s(o);
    s.advance(kFrame);
    EXPECT_TRUE(playLevel(s, 20).empty());
}

}  // namespace

// Settings' Difficulty: the choice is stored, shown, and taken by the rules at the next level
// start, never in the middle of a level; the gentle design plays its own numbers.
#include <gtest/gtest.h>

#include <string>

#include "game/core/game_data.h"
#include "game/core/rule_values.h"
#include "game/enemies/enemy_generator.h"
#include "game/feel/settings.h"
#include "game/feel/settings_panel.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/scene/game_session.h"
#include "game/scene/gentle_design.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/text_label.h"
#include "tests/game/scene/session_player.h"

namespace {

using session_test::frames;
using session_test::quietSession;

std::string caption(GameSession& s) {
    ck::Object* o = s.scene().findByName("DifficultyToggleCaption");
    const ck::TextLabel* t = o ? o->get<ck::TextLabel>() : nullptr;
    return t ? t->text : "<none>";
}

void tap(GameSession& s, const char* button) {
    ASSERT_EQ(s.tap(button), "") << button;
    s.advance(1.0f / 60);
}

// A game at level 6, where the two designs' groups differ: 3 walkers (6 / 2) against 2 (6 / 3).
SessionOptions atLevelSix(const char* settings = nullptr) {
    SessionOptions o = quietSession();
    GameData d;
    d.Lvl = 6;
    o.records = {{std::string(kGameDataKey), toJson(d)}};
    if (settings) o.records.emplace_back(std::string(kSettingsKey), settings);
    return o;
}

// Plays until the generator has sent a group; its size.
int firstGroup(GameSession& s) {
    for (int i = 0; i < 600 && s.generator()->groupCount == 0; ++i) s.advance(1.0f / 60);
    return s.generator()->groupCount;
}

// Ends the level in play as a fallen castle does and leaves the result screen for the menu.
void loseAndContinue(GameSession& s) {
    s.gameManager()->PlayTime(false);
    s.levelManager()->OnEnd.invoke(LevelState::Lose);
    frames(s, 2);
    tap(s, "Continue");
    frames(s, 2);
}

TEST(Difficulty, TheToggleIsStoredAndTakenAtTheNextLevelStart) {
    GameSession s(atLevelSix());
    s.advance(1.0f / 60);
    tap(s, "Settings");
    EXPECT_EQ(caption(s), "Difficulty: Standard");
    tap(s, "DifficultyToggle");
    EXPECT_EQ(caption(s), "Difficulty: Gentle");
    const std::optional<std::string> stored = s.store().find(kSettingsKey);
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->find("\"difficulty\":1"), std::string::npos) << *stored;
    // Chosen, not yet played: the menu's prices are still the standard ones.
    EXPECT_EQ(rulesOf(s.scene()).pay.coinsPerKill, kStandardRules.pay.coinsPerKill);
    tap(s, "SettingsBack");

    tap(s, "Play");
    EXPECT_EQ(firstGroup(s), 2) << "the gentle design's groups";
    EXPECT_EQ(rulesOf(s.scene()).pay.coinsPerKill, gentleRules().pay.coinsPerKill);

    // Switched back in the middle of the level: the level keeps its design to its end.
    s.objects().feel.settings->ToggleDifficulty();
    EXPECT_EQ(s.objects().feel.settings->settings().difficulty, kStandardDifficulty);
    frames(s, 120);
    EXPECT_EQ(s.generator()->groupCount, 2);
    const int kills = 7;
    s.gameManager()->enemyKilled = kills;
    const int before = s.levelManager()->GetGameData().Coin;
    loseAndContinue(s);
    EXPECT_EQ(s.levelManager()->GetGameData().Coin - before,
              kills * static_cast<int>(gentleRules().pay.coinsPerKill))
        << "paid as the level was played";

    // The next level start takes the standard design again.
    s.generator()->groupCount = 0;
    tap(s, "Play");
    EXPECT_EQ(firstGroup(s), 3) << "the standard design's groups";
}

std::string label(GameSession& s, const char* name) {
    ck::Object* o = s.scene().findByName(name);
    const ck::TextLabel* t = o ? o->get<ck::TextLabel>() : nullptr;
    return t ? t->text : "<none>";
}

TEST(Difficulty, AStoredChoiceIsPlayedFromTheStartAndAChangeRelabelsTheUpgrades) {
    GameData d;
    d.Coin = 100000;
    SessionOptions o = quietSession();
    o.records = {{std::string(kGameDataKey), toJson(d)},
                 {std::string(kSettingsKey), R"({"difficulty":1})"}};
    GameSession s(o);
    s.advance(1.0f / 60);
    const rule_values::TrackValues gentle = gentleRules().tracks[1];
    const rule_values::TrackValues standard = kStandardRules.tracks[1];
    // The menu's prices are the gentle ones before any level is played.
    tap(s, "UpgradeCastle");
    EXPECT_EQ(d.Coin - s.levelManager()->GetGameData().Coin, gentle.basePrice);
    EXPECT_EQ(label(s, "UpgradeCastlePrice"),
              std::to_string(gentle.pricePerLevel + gentle.basePrice));

    // Standard chosen in the menu: the labels change with the next level start.
    tap(s, "Settings");
    tap(s, "DifficultyToggle");
    tap(s, "SettingsBack");
    EXPECT_EQ(label(s, "UpgradeCastlePrice"),
              std::to_string(gentle.pricePerLevel + gentle.basePrice));
    tap(s, "Play");
    loseAndContinue(s);
    EXPECT_EQ(label(s, "UpgradeCastlePrice"),
              std::to_string(standard.pricePerLevel + standard.basePrice));
    const int before = s.levelManager()->GetGameData().Coin;
    tap(s, "UpgradeCastle");
    EXPECT_EQ(before - s.levelManager()->GetGameData().Coin,
              standard.pricePerLevel + standard.basePrice);
}

TEST(Difficulty, AnUnknownDifficultyIsAnUnreadableRecordAndPlaysStandard) {
    GameSession s(atLevelSix(R"({"difficulty":7})"));
    s.advance(1.0f / 60);
    tap(s, "Play");
    EXPECT_EQ(firstGroup(s), 3);
    EXPECT_TRUE(s.store().has("Settings.unreadable"));
}

}  // namespace

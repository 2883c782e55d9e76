// The result screen's explanation lines: the texts for wins and losses, the value measure that
// picks the advice, and a scripted pair of levels (a win by aiming, then a loss by not shooting)
// that leaves every rule's state the same whether the lines are shown or not.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/core/update_structor.h"
#include "game/feel/result_explanation.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/scene/game_session.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/text_label.h"
#include "tests/game/scene/session_player.h"

namespace {

TEST(ResultExplanationText, WhyAndPaySayHowTheLevelEndedAndWhatItPaid) {
    struct Case {
        LevelState state;
        std::int32_t level, toCome, onField, kills;
        float elapsed, length;
        const char *why, *pay;
    };
    const Case cases[] = {
        {LevelState::Lose, 6, 14, 3, 23, 37.6f, 50,
         "The castle fell at 38 s of 50: 14 enemies still to come", "23 kills × 4 = 92"},
        {LevelState::Lose, 6, 0, 3, 1, 45, 50,
         "The castle fell at 45 s of 50: 3 enemies still on the field", "1 kill × 4 = 4"},
        {LevelState::Lose, 1, 1, 0, 0, 22, 30,
         "The castle fell at 22 s of 30: 1 enemy still to come", "0 kills × 4 = 0"},
        {LevelState::Lose, 1, 0, 0, 0, 31, 30, "The castle fell at 31 s of 30", "0 kills × 4 = 0"},
        {LevelState::Win, 6, 0, 0, 23, 55.2f, 50, "Level 6 won in 55 s",
         "23 kills × 4 + level 6 × 20 = 212"},
        // A clock scene data made nonsense of reads as 0 s, never as undefined.
        {LevelState::Win, 2, 0, 0, 0, std::numeric_limits<float>::quiet_NaN(), 34,
         "Level 2 won in 0 s", "0 kills × 4 + level 2 × 20 = 40"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resultWhyText(c.state, c.level, c.elapsed, c.length, c.toCome, c.onField), c.why);
        EXPECT_EQ(resultPayText(c.state, c.level, c.kills), c.pay);
    }
}

TEST(ResultExplanationText, AdviceSaysWhetherTheCoinsReachThePick) {
    EXPECT_EQ(resultAdviceText(kFireRateTrack, 3, "+0.6 shots/s", 465, 520),
              "Buy Fire rate Lvl 3: +0.6 shots/s for 465 — you have 520");
    EXPECT_EQ(resultAdviceText(kFireRateTrack, 3, "+0.6 shots/s", 465, 465),
              "Buy Fire rate Lvl 3: +0.6 shots/s for 465 — you have 465");
    EXPECT_EQ(resultAdviceText(kFireRateTrack, 3, "+0.6 shots/s", 465, 220),
              "Fire rate Lvl 3 costs 465: 245 more to go");
    EXPECT_EQ(resultAdviceText(kRageTrack, 1, "", 20, 30), "Buy Rage Lvl 1 for 20 — you have 30");
    // A damaged save's coins, far below zero, still give a plain gap.
    EXPECT_EQ(
        resultAdviceText(kTowerHPTrack, 1, "+20 HP", 20, std::numeric_limits<std::int32_t>::min()),
        "Castle Lvl 1 costs 20: 2147483668 more to go");
}

TEST(ResultExplanationText, TheValueMeasurePicksTheMostStrengthPerCoin) {
    auto tracks = [](std::int32_t fire, std::int32_t castle, std::int32_t rage) {
        std::vector<UpdateStructor> t{defaultTrack(kFireRateTrack), defaultTrack(kTowerHPTrack),
                                      defaultTrack(kRageTrack)};
        t[0].currentLevel = fire;
        t[1].currentLevel = castle;
        t[2].currentLevel = rage;
        return t;
    };
    auto pick = [](const std::vector<UpdateStructor>& t) {
        return bestValueUpgrade({&t[0], &t[1], &t[2]});
    };
    // Fresh: the castle's 20 % for 20 coins beats 5 % more shots for 25 and 2.5 % for 20.
    EXPECT_EQ(pick(tracks(0, 0, 0)), kTowerHPTrack);
    // Fire rate at 5 (1125 a level) and castle at 3 (560): rage's 2.5 % for 20 is the best buy.
    EXPECT_EQ(pick(tracks(5, 3, 0)), kRageTrack);
    // With rage at 3 too (140 a level), the castle's 20 % for 560 beats rage's 2.5 % for 140.
    EXPECT_EQ(pick(tracks(5, 3, 3)), kTowerHPTrack);
    // Castle and rage at their best: only the fire rate is left.
    EXPECT_EQ(pick(tracks(4, 10, 10)), kFireRateTrack);
    EXPECT_EQ(pick(tracks(10, 10, 10)), std::nullopt);
    // A track whose step is nonsense gives nothing rather than winning.
    std::vector<UpdateStructor> bad = tracks(0, 10, 10);
    bad[0].step = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(pick(bad), std::nullopt);
    // The fire rate's gain grows as the interval shrinks: 1/(1-0.05·5) - 1/(1-0.05·4).
    const UpdateStructor fire = tracks(4, 0, 0)[0];
    EXPECT_NEAR(upgradeStrengthGain(kFireRateTrack, fire), 1 / 0.75 - 1 / 0.8, 1e-6);
}

// Every value a rule keeps, after a win and a loss played the same way.
struct RulesTrace {
    std::vector<float> field;
    std::vector<std::string> store;
    bool operator==(const RulesTrace&) const = default;
};

RulesTrace playWinThenLoss(bool explain) {
    GameSession s(session_test::quietSession());
    RulesTrace trace;
    ck::Object* result = s.scene().findByName("result");
    EXPECT_NE(result, nullptr);
    if (!result) return trace;
    if (!explain)
        if (ResultExplanation* e = result->get<ResultExplanation>()) e->setEnabled(false);
    s.advance(1.0f / 60);
    session_test::AimingPlayer player(s);
    auto record = [&] {
        const GameManager* gm = s.gameManager();
        const LevelManager* lm = s.levelManager();
        trace.field.push_back(static_cast<float>(gm->enemyCount));
        trace.field.push_back(static_cast<float>(gm->enemyKilled));
        trace.field.push_back(lm->timer);
        for (Enemy* e : session_test::liveEnemies(s)) {
            trace.field.push_back(e->object().position().x);
            trace.field.push_back(e->object().position().z);
            trace.field.push_back(e->myHealth);
        }
    };
    EXPECT_EQ(s.tap("Play"), "");
    for (int i = 0; i < 60 * 120 && !session_test::shown(s, "result"); ++i) {
        player.beforeFrame();
        s.advance(1.0f / 60);
        if (i % 30 == 0) record();
    }
    EXPECT_EQ(s.gameManager()->lastLevelState, LevelState::Win);
    const ck::TextLabel* why = s.scene().findByName("ResultWhy")->get<ck::TextLabel>();
    EXPECT_EQ(why->text.rfind("Level 1 won in ", 0) == 0, explain) << why->text;
    EXPECT_FALSE(session_test::shown(s, "ResultAdvice"));
    EXPECT_EQ(s.tap("Continue"), "");
    EXPECT_EQ(s.tap("Play"), "");
    for (int i = 0; i < 60 * 120 && !session_test::shown(s, "result"); ++i) {
        s.advance(1.0f / 60);
        if (i % 30 == 0) record();
    }
    EXPECT_EQ(s.gameManager()->lastLevelState, LevelState::Lose);
    EXPECT_EQ(session_test::shown(s, "ResultAdvice"), explain);
    for (const auto& [key, value] : s.store().list()) trace.store.push_back(key + "=" + value);
    return trace;
}

TEST(ResultExplanation, AWinAndALossLeaveTheRulesStateAsWithoutTheLines) {
    const RulesTrace with = playWinThenLoss(true);
    const RulesTrace without = playWinThenLoss(false);
    EXPECT_FALSE(with.field.empty());
    EXPECT_FALSE(with.store.empty());
    EXPECT_TRUE(with == without);
}

}  // namespace

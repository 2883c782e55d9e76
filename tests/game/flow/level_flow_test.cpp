// The level lifecycle, the game manager's counters, reward and pause, and the screens: level
// lengths, the boss call, the win test, rewards and the coin texts, Restart, the colour.

#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <string>
#include <vector>

#include "game/core/counter_math.h"
#include "platform/render/sprite_display.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "tests/game/flow/flow_scene.h"

namespace {

using flow_test::FlowScene;
using flow_test::kStep;
using flow_test::Options;

// Starts from the default record and sets level and coins, so the store already holds them when
// the flow objects are built.
Options atLevel(int level, int coins = 10) {
    Options o;
    o.record.Lvl = level;
    o.record.Coin = coins;
    return o;
}

// The lengths fit 30 + 4 * (level - 1) seconds, held between 30 and 80: level 13 gives 78, while
// level 14 would give 82 and is cut to 80. The two extreme values check that the sum does not
// overflow before it is limited.
TEST(LevelFlow, LevelLengthFollowsTheSavedLevelNumber) {
    struct Case {
        std::int32_t lvl;
        float seconds;
    };
    const Case cases[] = {{1, 30},  {2, 34},   {3, 38}, {5, 46},  {10, 66},        {13, 78},
                          {14, 80}, {200, 80}, {0, 30}, {-7, 30}, {INT32_MAX, 80}, {INT32_MIN, 30}};
    FlowScene s;
    for (const Case& c : cases) {
        GameData d = s.record();
        d.Lvl = c.lvl;
        s.setRecord(d);
        // No frame runs after Play, so the timer still holds the full length. Calling it again
        // without ending the level must reset length, timer and bar each time.
        s.ui().Play();
        EXPECT_EQ(s.levels().levelTarget, c.seconds) << "Lvl " << c.lvl;
        EXPECT_EQ(s.levels().timer, c.seconds) << "Lvl " << c.lvl;
        EXPECT_EQ(s.flow.levelBar->value(), 0.0f);
    }
}

TEST(LevelFlow, BossIsCalledAtThreeQuartersOfLevelOneAndNotBefore) {
    FlowScene s;
    s.ui().Play();
    EXPECT_TRUE(s.gm().PlayTime());
    // 89 frames of 0.25 s: 22.25 s of play, the bar just under 0.75.
    s.frames(89);
    EXPECT_FALSE(s.levels().bossIsComing);
    EXPECT_FALSE(s.generator->bossGenerated);
    EXPECT_LT(s.flow.levelBar->value(), 0.75f);
    EXPECT_EQ(s.pool().spawnedUnits, 0);
    // The 90th frame: 90 * 0.25 = 22.5 s, which is 0.75 of 30 s. Both values are exact in float,
    // so the bar can be compared for equality.
    s.frame();  // 22.5 s
    EXPECT_TRUE(s.levels().bossIsComing);
    EXPECT_TRUE(s.generator->bossGenerated);
    EXPECT_EQ(s.flow.levelBar->value(), 0.75f);
    // The boss counts as a living enemy, which also keeps the level from being won while it
    // stands.
    EXPECT_EQ(s.gm().enemyCount, 1);
    EXPECT_EQ(s.pool().spawnedUnits, 1);
    // Once per level: the bar goes on to full and the timer below 0, no second boss.
    s.frames(40);
    // After 130 frames, 32.5 s have passed, so the timer is at -2.5 while the bar stays at 1.
    EXPECT_EQ(s.pool().spawnedUnits, 1);
    EXPECT_EQ(s.flow.levelBar->value(), 1.0f);
    EXPECT_LT(s.levels().timer, 0.0f);
    EXPECT_TRUE(s.gm().PlayTime()) << "running out of time does not end the level";
}

// Each losing row breaks one condition: no boss yet, an enemy alive, no kill, or a count of -1.
// The last row shows that the count must be exactly 0, not merely below 1.
TEST(LevelFlow, WinNeedsTheBossNoEnemyAliveAndAKill) {
    struct Case {
        bool bossGenerated;
        int enemyCount;
        int enemyKilled;
        bool won;
    };
    const Case cases[] = {{true, 0, 1, true},  {true, 0, 7, true},  {false, 0, 1, false},
                          {true, 1, 1, false}, {true, 0, 0, false}, {true, -1, 3, false}};
    for (const Case& c : cases) {
        // A new scene for each row, since a win changes the flags, the panels and the stored
        // coins.
        FlowScene s;
        s.ui().Play();
        s.frame();
        s.generator->bossGenerated = c.bossGenerated;
        s.gm().enemyCount = c.enemyCount;
        s.gm().enemyKilled = c.enemyKilled;
        s.frame();
        const std::string label = std::to_string(c.bossGenerated) + "," +
                                  std::to_string(c.enemyCount) + "," +
                                  std::to_string(c.enemyKilled);
        // The win is found in the frame after the values are set, so play must have stopped
        // exactly in the rows marked as won.
        EXPECT_EQ(s.gm().PlayTime(), !c.won) << label;
        EXPECT_EQ(s.flow.result->activeSelf(), c.won) << label;
        if (c.won) {
            EXPECT_EQ(s.flow.levelStateInResultMenu->text, "Win!");
            EXPECT_FALSE(s.levels().bossIsComing);
            EXPECT_FALSE(s.generator->bossGenerated);
            EXPECT_FALSE(s.flow.play->activeSelf());
        }
    }
}

TEST(LevelFlow, WinWithoutSubscribersStillStopsPlayAndClearsTheBossFlags) {
    FlowScene s;
    s.ui().Play();
    s.frame();
    // Drops the screen handlers too, which is why the result panel stays hidden below. Stopping
    // play and clearing the flags must not depend on them.
    s.levels().OnEnd.clear();
    // Set by hand because winNextFrame raises only the generator's flag, and the test needs both
    // flags up to see them cleared.
    s.levels().bossIsComing = true;
    s.winNextFrame();
    EXPECT_FALSE(s.gm().PlayTime());
    EXPECT_FALSE(s.levels().bossIsComing);
    EXPECT_FALSE(s.generator->bossGenerated);
    EXPECT_FALSE(s.flow.result->activeSelf());
}

// Everything a win needs is in place, with the enemy count at 0, and 200 frames (50 s) pass, yet
// nothing happens because Play was never called.
TEST(LevelFlow, NothingRunsWhilePlayIsOff) {
    FlowScene s;
    s.generator->bossGenerated = true;
    s.gm().enemyKilled = 1;
    s.frames(200);
    EXPECT_EQ(s.levels().timer, 0.0f);
    EXPECT_FALSE(s.levels().bossIsComing);
    EXPECT_FALSE(s.flow.result->activeSelf());
}

TEST(LevelFlow, NextLevelAfterALossWithTheBossCallsItsOwnBoss) {
    FlowScene s;
    s.ui().Play();
    s.frames(90);
    ASSERT_TRUE(s.generator->bossGenerated);
    // Damage far beyond the castle's health ends the level as lost within the call, without
    // waiting for a frame.
    s.tower().GetDamage(1e9f);
    ASSERT_FALSE(s.gm().PlayTime());
    s.ui().Restart();
    s.ui().Play();
    EXPECT_FALSE(s.levels().bossIsComing);
    EXPECT_FALSE(s.generator->bossGenerated);
    // With 3 kills and no enemy alive, a boss flag left over from the lost level would win this
    // one in its first frame.
    s.gm().enemyKilled = 3;
    s.frames(89);
    EXPECT_TRUE(s.gm().PlayTime()) << "not won before this level's boss";
    s.frame();
    EXPECT_TRUE(s.generator->bossGenerated);
    // The pool's count runs on across levels: one boss from each.
    EXPECT_EQ(s.pool().spawnedUnits, 2);
}

TEST(LevelFlow, LevelStartZeroesTheCountersAndStartsPlay) {
    FlowScene s;
    // Left-over values as a previous level could leave them; a kill carried over would already
    // meet one of the win conditions.
    s.gm().enemyCount = 9;
    s.gm().enemyKilled = 4;
    s.ui().Play();
    EXPECT_EQ(s.gm().enemyCount, 0);
    EXPECT_EQ(s.gm().enemyKilled, 0);
    EXPECT_TRUE(s.gm().PlayTime());
}

// The rows fit 4 coins a kill plus, for a win, 20 times the level: 5 * 20 + 12 * 4 = 148, the same
// kills in a loss give 48, and level 1 with one kill gives 24.
TEST(LevelFlow, RewardForWinAndLossGoesToTheCoinTextAndTheSave) {
    struct Case {
        LevelState end;
        int lvl;
        int kills;
        int reward;
    };
    const Case cases[] = {{LevelState::Win, 5, 12, 148},
                          {LevelState::Lose, 5, 12, 48},
                          {LevelState::Lose, 3, 0, 0},
                          {LevelState::Win, 1, 1, 24}};
    for (const Case& c : cases) {
        FlowScene s(atLevel(c.lvl, 10));
        s.ui().Play();
        s.frame();
        if (c.end == LevelState::Win) {
            s.winNextFrame(c.kills);
        } else {
            // Kills are set straight before the blow, because the reward is worked out during the
            // GetDamage call.
            s.gm().enemyKilled = c.kills;
            s.tower().GetDamage(1e9f);
        }
        const GameData d = s.record();
        // The collect button shows the reward alone, while the coin text shows the new total,
        // which must agree with the save.
        EXPECT_EQ(s.flow.coinCollectableBTN->text, std::to_string(c.reward));
        EXPECT_EQ(d.Coin, 10 + c.reward);
        EXPECT_EQ(s.flow.coinTXT->text, std::to_string(10 + c.reward));
        EXPECT_EQ(d.Lvl, c.lvl) << "GameOver never changes the level number";
        EXPECT_EQ(s.gm().lastLevelState, c.end);
        EXPECT_FALSE(s.gm().PlayTime());
    }
}

// Only 10 coins fit below the limit, so adding 148 stops at INT32_MAX. The button still shows the
// full reward, since the limit applies to the total.
TEST(LevelFlow, CoinsSaturateInsteadOfWrapping) {
    FlowScene s(atLevel(5, INT32_MAX - 10));
    s.ui().Play();
    s.winNextFrame(12);
    EXPECT_EQ(s.record().Coin, INT32_MAX);
    EXPECT_EQ(s.flow.coinCollectableBTN->text, "148");
}

// Twenty times the largest level is about 4.3e10, far beyond an int32, so the reward itself is
// limited before it is added to 0 coins.
TEST(LevelFlow, RewardOfAHugeLevelIsClampedBeforeConversion) {
    FlowScene s(atLevel(INT32_MAX, 0));
    s.ui().Play();
    s.winNextFrame(1);
    EXPECT_EQ(s.flow.coinCollectableBTN->text, std::to_string(INT32_MAX));
    EXPECT_EQ(s.record().Coin, INT32_MAX);
    EXPECT_EQ(s.record().Lvl, INT32_MAX);
}

// In C++ a cast from a float outside the int range and a signed overflow are both undefined, so
// these helpers must settle such values first. NaN becomes 0.
TEST(CounterMath, ConversionAndAdditionAreDefinedEverywhere) {
    EXPECT_EQ(truncateToInt32(148.9f), 148);
    EXPECT_EQ(truncateToInt32(-3.7f), -3);
    EXPECT_EQ(truncateToInt32(2147483648.0f), INT32_MAX);
    // The largest float below 2^31, as floats there lie 128 apart; it must pass unchanged while
    // the next one, 2^31, is limited.
    EXPECT_EQ(truncateToInt32(2147483520.0f), 2147483520);
    EXPECT_EQ(truncateToInt32(-2147483648.0f), INT32_MIN);
    EXPECT_EQ(truncateToInt32(-1e20f), INT32_MIN);
    EXPECT_EQ(truncateToInt32(std::numeric_limits<float>::infinity()), INT32_MAX);
    EXPECT_EQ(truncateToInt32(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(saturatingAdd(INT32_MAX, 1), INT32_MAX);
    EXPECT_EQ(saturatingAdd(INT32_MIN, -1), INT32_MIN);
    EXPECT_EQ(saturatingAdd(-5, 7), 2);
}

// Goes through the real buttons, so their wiring is tested as well. The level number changes on
// Continue and not at the level end, and the label then reads LVL instead of the Level written at
// start.
TEST(LevelFlow, RestartAdvancesTheLevelOnlyAfterAWin) {
    for (bool win : {true, false}) {
        FlowScene s(atLevel(2));
        s.flow.playButton->press();
        s.frame();
        if (win) {
            s.winNextFrame();
        } else {
            s.tower().GetDamage(1e9f);
        }
        ASSERT_TRUE(s.flow.result->activeSelf());
        s.flow.continueButton->press();
        EXPECT_EQ(s.record().Lvl, win ? 3 : 2);
        EXPECT_EQ(s.flow.lvlTXT->text, win ? "LVL3" : "LVL2");
        EXPECT_FALSE(s.flow.result->activeSelf());
        EXPECT_TRUE(s.flow.menu->activeSelf());
    }
}

// The step to the next level must saturate; a wrap would store a negative level.
TEST(LevelFlow, RestartAtTheLargestLevelStaysThere) {
    FlowScene s(atLevel(INT32_MAX));
    s.ui().Play();
    s.winNextFrame();
    s.ui().Restart();
    EXPECT_EQ(s.record().Lvl, INT32_MAX);
}

TEST(LevelFlow, HiddenLabelsAreLeftAloneAtTheLevelEndAndOnRestart) {
    FlowScene s(atLevel(4));
    EXPECT_EQ(s.flow.lvlTXT->text, "Level4");
    s.ui().Play();
    // Hidden before the level ends, so the title is skipped and keeps its empty text, while the
    // handler still goes on to open the panel.
    s.flow.levelStateInResultMenu->object().deactivate();
    s.tower().GetDamage(1e9f);
    EXPECT_EQ(s.flow.levelStateInResultMenu->text, "");
    EXPECT_TRUE(s.flow.result->activeSelf()) << "the panel shows without its title";
    EXPECT_EQ(s.flow.lvlTXT->text, "Level4");
    s.flow.lvlTXT->object().deactivate();
    s.ui().Restart();
    EXPECT_EQ(s.flow.lvlTXT->text, "Level4") << "LVL is written only on a shown label";
    EXPECT_TRUE(s.flow.menu->activeSelf());
}

// Default options store a default GameData, so these texts show the values a new player gets.
TEST(LevelFlow, FreshInstallShowsTenCoinsAndLevelOne) {
    FlowScene s;
    EXPECT_EQ(s.flow.coinTXT->text, "10");
    EXPECT_EQ(s.flow.lvlTXT->text, "Level1");
}

TEST(LevelFlow, PauseFreezesTheLevelClockAndLeavesPlayTime) {
    FlowScene s;
    s.ui().Play();
    s.frames(4);
    const float timer = s.levels().timer;
    s.gm().PauseTheGame(true);
    EXPECT_EQ(s.scene.clock().timeScale, 0.0f);
    // 100 frames would be 25 s of play; at time scale 0 they take nothing off the timer.
    s.frames(100);
    EXPECT_EQ(s.levels().timer, timer);
    EXPECT_TRUE(s.gm().PlayTime());
    s.gm().PauseTheGame(false);
    EXPECT_EQ(s.scene.clock().timeScale, 1.0f);
    s.frame();
    // Exactly one step is lost after resuming, so the paused time is not made up.
    EXPECT_EQ(s.levels().timer, timer - kStep);
    EXPECT_TRUE(s.gm().PlayTime());
}

TEST(LevelFlow, AmmunitionColourFlipsIconCastleAndBack) {
    FlowScene s;
    // The starting colour is read from the scene instead of assumed, so the test holds whichever
    // colour the game begins with.
    const bulletType first = s.ui().currentBullet;
    const ck::Sprite firstPicture = s.tower().towers[0]->get<ck::SpriteDisplay>()->sprite;
    const auto colourOf = [](bulletType t) {
        return t == bulletType::Blue ? UIManager::kBlue : UIManager::kRed;
    };
    EXPECT_EQ(s.flow.nextBullet->color, colourOf(first));
    s.ui().ChangeCurrentBullet();
    EXPECT_NE(s.ui().currentBullet, first);
    EXPECT_EQ(s.flow.nextBullet->color, colourOf(s.ui().currentBullet));
    // Icon and castle have to change together: the picture set must match the colour that is now
    // current.
    const auto& pictures =
        s.ui().currentBullet == bulletType::Blue ? s.tower().blueTowers : s.tower().redTowers;
    EXPECT_EQ(s.tower().towers[0]->get<ck::SpriteDisplay>()->sprite, pictures[0]);
    s.ui().ChangeCurrentBullet();
    EXPECT_EQ(s.ui().currentBullet, first);
    EXPECT_EQ(s.flow.nextBullet->color, colourOf(first));
    EXPECT_EQ(s.tower().towers[0]->get<ck::SpriteDisplay>()->sprite, firstPicture);
}

// The label is one above the stored level, so level 3 reads Lvl4. At level 10 the track is full:
// the text is Max, the second label is empty and the button cannot be pressed.
TEST(LevelFlow, RageButtonIsLabelledFromItsTrackOnCreation) {
    Options o;
    o.rageLevel = 3;
    FlowScene s(o);
    ck::Object& b = s.flow.upgradeRage->object();
    EXPECT_EQ(b.child(1).get<ck::TextLabel>()->text, "Lvl4");
    EXPECT_EQ(b.child(2).get<ck::TextLabel>()->text, "140");
    EXPECT_TRUE(s.flow.upgradeRage->interactable);

    Options top;
    top.rageLevel = 10;
    FlowScene t(top);
    ck::Object& m = t.flow.upgradeRage->object();
    EXPECT_EQ(m.child(1).get<ck::TextLabel>()->text, "Max");
    EXPECT_EQ(m.child(2).get<ck::TextLabel>()->text, "");
    EXPECT_FALSE(t.flow.upgradeRage->interactable);
}

}  // namespace

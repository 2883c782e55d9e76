// RageSystem: filling by counted hits, the start of rage mode within the hit that fills the
// meter, the drain and its end on the exact-quotient frame, and the duration by track level.
#include <gtest/gtest.h>

#include "tests/game/enemies/enemy_scene.h"

namespace {

using enemy_test::EnemyScene;
using enemy_test::Options;

// Hits are delivered by calling Enemy::Hit directly, so physics is switched off. With a step of
// 0.25, four matching hits fill the meter, and as 0.25 is exact in binary the sum is exactly 1.
class RageSystemTest : public testing::Test {
protected:
    // Static because the constructor calls it in the initializer of `s`, before any member exists.
    static Options options() {
        Options o;
        o.physics = false;
        o.rageStep = 0.25f;
        return o;
    }
    RageSystemTest() : s(options()) {
        s.play();
        // A red enemy that survives many hits.
        EnemyTemplateValues tough = kWalkerValues;
        // Each hit in these tests deals 1 damage, so the enemy outlives them all and the `enemy`
        // pointer stays usable.
        tough.hp = 1000;
        tmpl = buildEnemyTemplate(s.scene, "Tough", bulletType::Red, tough).ref();
        enemy = &s.spawn(tmpl, {0, 0, 30});
    }
    float fill() const { return s.rageMeter->fillAmount(); }

    // Declared first so that it is built before, and destroyed after, the template reference and
    // the enemy pointer that depend on it.
    EnemyScene s;
    ck::Ref<ck::Object> tmpl;
    Enemy* enemy = nullptr;
};

// The first three hits give 0.25, 0.5 and 0.75 without rage; the fourth reaches 1 and starts it
// inside the call.
TEST_F(RageSystemTest, CountedHitsFillTheMeterAndTheFillingHitStartsRage) {
    EXPECT_EQ(fill(), 0.0f) << "activation empties the meter";
    for (int i = 1; i <= 3; ++i) {
        enemy->Hit(bulletType::Red, 1);
        EXPECT_FLOAT_EQ(fill(), 0.25f * static_cast<float>(i));
        EXPECT_FALSE(s.gm->isRageActive);
    }
    enemy->Hit(bulletType::Red, 1);
    EXPECT_TRUE(s.gm->isRageActive) << "within the fourth hit, no frame needed";
    EXPECT_TRUE(s.rage->isCounting);
    EXPECT_EQ(fill(), 1.0f);
    // No frame has passed yet, so the countdown is still at its start.
    EXPECT_EQ(s.rage->timer, 0.0f);
}

TEST_F(RageSystemTest, AnOverfullStepIsClampedAndStillStartsRage) {
    // Two hits give 0.8, which is not enough; the third passes 1 without landing on it.
    s.rage->rageStep = 0.4f;
    enemy->Hit(bulletType::Red, 1);
    enemy->Hit(bulletType::Red, 1);
    EXPECT_FALSE(s.gm->isRageActive);
    enemy->Hit(bulletType::Red, 1);  // 1.2 is held at 1
    EXPECT_EQ(fill(), 1.0f);
    EXPECT_TRUE(s.gm->isRageActive);
}

// A mismatched hit takes away one step. On the empty meter it is held at 0; later 0.25 + 0.25 -
// 0.25 leaves 0.25.
TEST_F(RageSystemTest, MismatchedHitsDrainButNeverBelowEmpty) {
    enemy->Hit(bulletType::Blue, 1);
    EXPECT_EQ(fill(), 0.0f);
    enemy->Hit(bulletType::Red, 1);
    enemy->Hit(bulletType::Red, 1);
    enemy->Hit(bulletType::Blue, 1);
    EXPECT_FLOAT_EQ(fill(), 0.25f);
}

TEST_F(RageSystemTest, DuringRageHitsOfEitherColourLeaveTheMeterAndTheDrainEndsOnTheExactFrame) {
    for (int i = 0; i < 4; ++i) enemy->Hit(bulletType::Red, 1);
    ASSERT_TRUE(s.gm->isRageActive);
    // The frame counts below rest on this period: each 0.25 s frame drains 0.25 / 2 = 0.125. These
    // values are exact in binary, so the eighth frame brings the timer to exactly 2.
    ASSERT_EQ(s.rage->ragePeriod, 2.0f);
    enemy->Hit(bulletType::Blue, 1);
    enemy->Hit(bulletType::Red, 1);
    EXPECT_EQ(fill(), 1.0f) << "the meter ignores hits in rage mode";

    // Frames of 0.25 s: timer 0.25 .. 1.75 keep rage on and drain linearly.
    for (int i = 1; i <= 7; ++i) {
        s.frame(0.25f);
        EXPECT_TRUE(s.gm->isRageActive) << "frame " << i;
        EXPECT_FLOAT_EQ(fill(), 1.0f - 0.125f * static_cast<float>(i));
    }
    s.frame(0.25f);  // timer 2.0: 2.0 / 2.0 = 1
    EXPECT_FALSE(s.gm->isRageActive);
    EXPECT_FALSE(s.rage->isCounting);
    EXPECT_EQ(fill(), 0.0f);

    enemy->Hit(bulletType::Red, 1);
    EXPECT_FLOAT_EQ(fill(), 0.25f) << "filling starts again from empty";
}

TEST_F(RageSystemTest, RageDoesNotEndOnAFrameThatOvershootsTheQuotientOne) {
    s.rage->ragePeriod = 0.1f;
    for (int i = 0; i < 4; ++i) enemy->Hit(bulletType::Red, 1);
    s.frame(0.25f);  // 0.25 / 0.1 = 2.5
    EXPECT_TRUE(s.gm->isRageActive);
    s.runSeconds(5.0f);
    EXPECT_TRUE(s.gm->isRageActive) << "the quotient only grows from 2";
    // The fill is held at 0 although 1 minus the quotient is negative by now.
    EXPECT_EQ(fill(), 0.0f);
}

// Reactivation clears the shown fill but neither the timer nor the rage flag. The timer goes on
// from 0.25 to 0.5, and the next frame writes the fill from it again.
TEST_F(RageSystemTest, ReactivationDuringRageEmptiesTheMeterUntilTheNextFrame) {
    for (int i = 0; i < 4; ++i) enemy->Hit(bulletType::Red, 1);
    s.frame(0.25f);
    ck::Object& rageObject = s.rage->object();
    rageObject.deactivate();
    rageObject.activate();
    EXPECT_EQ(fill(), 0.0f);
    EXPECT_TRUE(s.gm->isRageActive);
    s.frame(0.25f);
    EXPECT_FLOAT_EQ(fill(), 0.75f) << "1 - 0.5 / 2";
    EXPECT_TRUE(s.gm->isRageActive);
}

TEST_F(RageSystemTest, DurationGrowsWithTheRageTrackLevel) {
    struct Case {
        int level;
        float period;
    };
    // The periods follow 2 + 2 * (step * level) with a step of 0.05: level 4 adds 0.4 and level 10
    // adds 1.
    const Case cases[] = {{0, 2.0f}, {4, 2.4f}, {10, 3.0f}};
    for (const Case& c : cases) {
        s.gm->rageUpdateInfo.currentLevel = c.level;
        // The period is worked out on activation, so the object is switched off and on to take up
        // the new level.
        s.rage->object().deactivate();
        s.rage->object().activate();
        EXPECT_FLOAT_EQ(s.rage->ragePeriod, c.period) << "track level " << c.level;
        // Compared for exact equality, unlike the check above, which tolerates rounding: the
        // period must come from this very formula.
        EXPECT_EQ(s.rage->ragePeriod,
                  2.0f + 2.0f * (s.gm->rageUpdateInfo.step * static_cast<float>(c.level)));
    }
}

TEST_F(RageSystemTest, RageOutlastsTheEndOfTheLevel) {
    for (int i = 0; i < 4; ++i) enemy->Hit(bulletType::Red, 1);
    // Damage far beyond the tower's health ends the level; the assertion after it makes sure that
    // play time is really over before rage is checked.
    s.tower->GetDamage(1e9f);
    ASSERT_FALSE(s.gm->PlayTime());
    EXPECT_TRUE(s.gm->isRageActive);
    // Longer than the 2 s period, so the timer has to keep running after the level has ended.
    s.runSeconds(2.5f);
    EXPECT_FALSE(s.gm->isRageActive) << "it ran out on its own timer";
}

}  // namespace

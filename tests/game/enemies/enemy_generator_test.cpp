// EnemyGenerator: group sizes, the spawn interval across level starts, the exact-quotient group
// timer, where the first group stands, and one boss per level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/enemies/xorshift32.h"
#include "tests/game/enemies/enemy_scene.h"

namespace {

using enemy_test::EnemyScene;
using enemy_test::Options;

Options noPhysics(int level = 1) {
    Options o;
    o.level = level;
    o.physics = false;
    return o;
}

TEST(EnemyGenerator, GroupSizeGrowsWithTheLevelFromTwoToSeven) {
    struct Case {
        int level;
        int groupCount;
    };
    const Case cases[] = {{-3, 2}, {0, 2},  {1, 2},  {5, 2},  {6, 3},  {7, 3},  {8, 4},
                          {9, 4},  {10, 5}, {11, 5}, {12, 6}, {13, 6}, {14, 7}, {99, 7}};
    for (const Case& c : cases) {
        EnemyScene s(noPhysics(c.level));
        s.play();
        s.runSeconds(s.generator->enemyGenRate + 0.05f);  // past the first interval only
        EXPECT_EQ(s.generator->groupCount, c.groupCount) << "level " << c.level;
        EXPECT_EQ(static_cast<int>(s.activeEnemies().size()), c.groupCount) << "level " << c.level;
        EXPECT_EQ(s.gm->enemyCount, c.groupCount) << "level " << c.level;
    }
}

TEST(EnemyGenerator, IntervalShrinksOnEvenLevelStartsInSinglePrecision) {
    EnemyScene s(noPhysics(1));
    ASSERT_EQ(s.generator->enemyGenRate, 1.5f);
    float expected = 1.5f;
    for (int level : {1, 2, 3, 4}) {
        s.setLevel(level);
        s.play();
        if (level % 2 == 0) expected -= 0.1f;
        EXPECT_EQ(s.generator->enemyGenRate, expected) << "level " << level;
    }
    EXPECT_FLOAT_EQ(s.generator->enemyGenRate, 1.3f);
}

TEST(EnemyGenerator, IntervalIsClampedAtEveryLevelStart) {
    struct Case {
        float sceneValue;
        int level;
        float after;
    };
    const Case cases[] = {
        {0.85f, 2, 0.8f},                   // 0.75 is raised to the floor
        {0.8f, 4, 0.8f},  {0.3f, 1, 0.8f},  // a scene value below the floor, even on an odd level
        {2.5f, 1, 2.0f},   // a scene value above the ceiling comes down at the first start
        {2.05f, 2, 1.9f},  // level 1 brought it to 2.0, level 2 takes 0.1 off that
    };
    for (const Case& c : cases) {
        EnemyScene s(noPhysics(c.level));
        s.generator->enemyGenRate = c.sceneValue;
        s.play();
        EXPECT_FLOAT_EQ(s.generator->enemyGenRate, c.after)
            << c.sceneValue << " at level " << c.level;
    }
    EnemyScene s(noPhysics(40));
    s.play();
    EXPECT_EQ(s.generator->enemyGenRate, 0.8f) << "never below 0.8";
    s.generator->enemyGenRate = 0.3f;
    s.play();
    EXPECT_EQ(s.generator->enemyGenRate, 0.8f) << "from the scene's value, not the last level's";
}

// The interval a session that started at level 1 and won every level reaches at the start of
// each level, by the rule as it reads: clamp at each start, 0.1 s off first at even ones.
std::vector<float> straightSessionIntervals(float sceneValue, int levels) {
    std::vector<float> out;
    float rate = sceneValue;
    for (int level = 1; level <= levels; ++level) {
        if (level % 2 == 0) rate -= 0.1f;
        rate = std::clamp(rate, 0.8f, 2.0f);
        out.push_back(rate);
    }
    return out;
}

// Seconds from a level start to its first group, in whole frames.
double firstGroupTime(EnemyScene& s) {
    const int before = s.pool->spawnedUnits;
    const double started = s.scene.clock().time;
    while (s.pool->spawnedUnits == before && s.scene.clock().time - started < 5) s.frame();
    return s.scene.clock().time - started;
}

TEST(EnemyGenerator, ALevelStartsAtTheSameIntervalOnEveryAttemptAndAfterARestart) {
    const std::vector<float> straight = straightSessionIntervals(1.5f, 30);
    EXPECT_EQ(std::vector<float>(straight.begin(), straight.begin() + 4),
              (std::vector<float>{1.5f, 1.5f - 0.1f, 1.5f - 0.1f, 1.5f - 0.1f - 0.1f}));
    for (int level = 1; level <= 30; ++level) {
        const float want = straight[static_cast<std::size_t>(level - 1)];
        EXPECT_EQ(EnemyGenerator::genRateForLevel(1.5f, level), want) << "level " << level;
        EnemyScene s(noPhysics(level));
        s.play();
        EXPECT_EQ(s.generator->enemyGenRate, want) << "first attempt at level " << level;
        const double firstGroup = firstGroupTime(s);
        for (int retry = 1; retry <= 3; ++retry) {
            s.tower->GetDamage(1e9f);  // the castle falls: the level is lost
            ASSERT_FALSE(s.gm->PlayTime());
            s.play();
            EXPECT_EQ(s.generator->enemyGenRate, want) << "retry " << retry << ", level " << level;
            EXPECT_EQ(firstGroupTime(s), firstGroup) << "retry " << retry << ", level " << level;
        }
        // The game started again on the same save: the level is as hard as before.
        EnemyScene restarted(noPhysics(level));
        restarted.play();
        EXPECT_EQ(restarted.generator->enemyGenRate, want) << "after a restart, level " << level;
    }
    // The same rule from a scene value above the ceiling and a level past the floor.
    EXPECT_EQ(EnemyGenerator::genRateForLevel(2.5f, 1), 2.0f);
    EXPECT_EQ(EnemyGenerator::genRateForLevel(2.5f, 2), straightSessionIntervals(2.5f, 2)[1]);
    EXPECT_EQ(EnemyGenerator::genRateForLevel(1.5f, std::numeric_limits<std::int32_t>::max()),
              0.8f);
    EXPECT_EQ(EnemyGenerator::genRateForLevel(1.5f, -7), 1.5f) << "a damaged save's level";
}

// Groups released so far: every group at level 1 has two members.
int groups(const EnemyScene& s) {
    return s.gm->enemyCount / 2;
}

TEST(EnemyGenerator, AGroupComesWhenTheTimerReachesTheIntervalAndTheRestIsDropped) {
    EnemyScene s(noPhysics(1));
    s.play();
    s.generator->enemyGenRate = 1.0f;  // binary-exact, so frames of 0.25 s reach it exactly
    s.frames(3, 0.25f);
    EXPECT_EQ(groups(s), 0);
    s.frame(0.25f);
    EXPECT_EQ(groups(s), 1) << "timer 1.0 / 1.0 = 1";
    // 0.3 s frames: 0.3, 0.6, 0.9, 1.2 -> the fourth frame releases one group, 0.2 s is dropped.
    s.frames(3, 0.3f);
    EXPECT_EQ(groups(s), 1);
    s.frame(0.3f);
    EXPECT_EQ(groups(s), 2);
    s.frames(3, 0.3f);
    EXPECT_EQ(groups(s), 2) << "the time beyond the interval was not carried over";
    s.frame(0.3f);
    EXPECT_EQ(groups(s), 3);
}

TEST(EnemyGenerator, AFrameThatCarriesTheTimerToTwiceTheIntervalReleasesNoGroupEver) {
    EnemyScene s(noPhysics(1));
    s.play();
    s.generator->enemyGenRate = 0.2f;
    s.frame(0.125f);   // 0.125 / 0.2 = 0.625
    s.frame(0.3125f);  // 0.4375 / 0.2 = 2.19: at least twice the interval
    EXPECT_EQ(groups(s), 0);
    s.runSeconds(10.0f);
    EXPECT_EQ(groups(s), 0) << "the timer only grows, so no later frame can make the quotient 1";
    // The next level start restarts the timer.
    s.play();
    s.generator->enemyGenRate = 0.2f;
    s.frames(2, 0.125f);  // 0.25 / 0.2 = 1.25: one group
    EXPECT_EQ(groups(s), 1);
}

TEST(EnemyGenerator, NoGroupWhilePlayIsOffOrOnceTheBossIsCalled) {
    EnemyScene s(noPhysics(1));
    s.runSeconds(5.0f);
    EXPECT_EQ(s.pool->spawnedUnits, 0) << "no level has started";
    s.play();
    s.generator->GenBoss();
    ASSERT_TRUE(s.levels->bossIsComing);
    s.runSeconds(5.0f);
    EXPECT_EQ(s.pool->spawnedUnits, 1) << "only the boss";
}

TEST(EnemyGenerator, FirstGroupUsesTemplateZeroAndTheFirstDrawsOfThePositionGenerator) {
    EnemyScene s(noPhysics(1));
    s.play();
    while (s.pool->spawnedUnits == 0) s.frame();
    const auto enemies = s.activeEnemies();
    ASSERT_EQ(enemies.size(), 2u);
    for (Enemy* e : enemies) EXPECT_EQ(e->object().parent()->name(), "EnemyRed(Clone)");

    // Placed in this frame's per-frame phase, after the physics steps: nobody has walked yet.
    Xorshift32 r;
    const float x0 = r.Range(-1.0f, 1.0f), y0 = r.Range(0.0f, 0.0f), z0 = r.Range(-1.0f, 1.0f);
    const ck::Vec3 first = enemies[0]->object().parent()->position();
    EXPECT_EQ(first.x, enemy_test::kGeneratorAt.x + x0);
    EXPECT_EQ(first.y, 0.0f);
    EXPECT_EQ(first.z, enemy_test::kGeneratorAt.z + z0);
    EXPECT_EQ(x0, std::ldexp(528.0f, -23) * 2 - 1) << "almost size.x on the negative side";
    EXPECT_EQ(y0, 0.0f);
    EXPECT_EQ(enemies[1]->object().parent()->position().y, 0.0f);
}

TEST(EnemyGenerator, EnemiesAreTurnedToFaceTheDestination) {
    EnemyScene s(noPhysics(1));
    s.destination->setLocalPosition({10, 0, 0});
    s.generator->Spawn(s.templates.red, {0, 0, 10});
    Enemy* e = s.lastSpawned(s.templates.red);
    ASSERT_NE(e, nullptr);
    const ck::Vec3 f = e->object().parent()->forward();
    const ck::Vec3 want = ck::normalize(ck::Vec3{10, 0, -10});
    EXPECT_NEAR(f.x, want.x, 1e-5f);
    EXPECT_NEAR(f.y, want.y, 1e-5f);
    EXPECT_NEAR(f.z, want.z, 1e-5f);
}

TEST(EnemyGenerator, OneBossPerLevelAtTheGeneratorFacingTheDestination) {
    EnemyScene s(noPhysics(1));
    s.play();
    s.generator->GenBoss();
    s.generator->GenBoss();
    EXPECT_EQ(s.gm->enemyCount, 1) << "counted once";
    EXPECT_TRUE(s.generator->bossGenerated);
    EXPECT_TRUE(s.levels->bossIsComing);
    EXPECT_EQ(s.pool->spawnedUnits, 1);
    Enemy* boss = s.lastSpawned(s.templates.boss);
    ASSERT_NE(boss, nullptr);
    EXPECT_NE(dynamic_cast<Boss*>(boss), nullptr);
    const ck::Object& root = *boss->object().parent();
    EXPECT_EQ(root.position(), enemy_test::kGeneratorAt) << "no scatter for the boss";
    EXPECT_NEAR(root.forward().z, -1.0f, 1e-6f);
}

TEST(EnemyGenerator, TheLevelBarCallsTheBossOnceAndANewLevelGetsItsOwn) {
    EnemyScene s(noPhysics(1));
    s.play();
    s.runSeconds(22.4f);
    EXPECT_FALSE(s.generator->bossGenerated);
    s.runSeconds(0.2f);  // the bar reaches 0.75 at 22.5 s of level 1
    EXPECT_TRUE(s.generator->bossGenerated);
    const int count = s.gm->enemyCount;

    // The level is lost (the castle falls), then the same level starts again.
    s.tower->GetDamage(1e9f);
    EXPECT_FALSE(s.gm->PlayTime());
    s.play();
    EXPECT_FALSE(s.generator->bossGenerated);
    EXPECT_FALSE(s.levels->bossIsComing);
    s.runSeconds(22.6f);
    EXPECT_TRUE(s.generator->bossGenerated) << "the new level placed its own boss";
    EXPECT_GT(count, 1);
}

TEST(EnemyGenerator, AnEmptyBossListPlacesNothingAndChangesNoFlag) {
    Options o = noPhysics(1);
    o.withBoss = false;
    EnemyScene s(o);
    s.play();
    s.generator->GenBoss();
    EXPECT_FALSE(s.generator->bossGenerated);
    EXPECT_FALSE(s.levels->bossIsComing);
    EXPECT_EQ(s.gm->enemyCount, 0);
    EXPECT_EQ(s.pool->spawnedUnits, 0);
}

TEST(EnemyGenerator, AnEmptyEnemyListLogsAndReleasesNothing) {
    Options o = noPhysics(1);
    o.withEnemies = false;
    EnemyScene s(o);
    s.play();
    s.runSeconds(2.0f);
    EXPECT_EQ(s.pool->spawnedUnits, 0);
    EXPECT_EQ(s.gm->enemyCount, 0);
    EXPECT_TRUE(s.log->contains(ck::LogLevel::Warning, "no enemy templates"));
}

}  // namespace

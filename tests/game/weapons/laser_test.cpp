// The beam: texture animation, aim, damage ticks on the first enemy near the beam's end with the
// colour current at the tick, and no damage from a short press.
#include <gtest/gtest.h>

#include <vector>

#include "game/weapons/laser.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/input/pointer_input.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "tests/game/weapons/recording_enemy.h"
#include "tests/game/weapons/weapon_world.h"

namespace {

constexpr float kStep = ck::Clock::kFixedStep;

struct LaserWorld : WeaponWorld {
    LaserWorld() : WeaponWorld({.selectedWeapon = kLaser}) {}
    Laser& beam() { return *laser; }
    // Index of the frame the beam shows, or -1.
    int shownFrame() {
        ck::TexturePtr tex = beam().myLineRenderer->material()->texture(ck::Material::kMainTexture);
        for (std::size_t i = 0; i < beam()._textures.size(); ++i)
            if (beam()._textures[i] == tex) return static_cast<int>(i);
        return -1;
    }
};

TEST(Laser, ThreeFramesAtThirtyPerSecondChangeEverySecondStepAndCycleFromOne) {
    LaserWorld w;
    ASSERT_EQ(w.beam()._textures.size(), 3u);
    ASSERT_FLOAT_EQ(w.beam().fps, 30);
    w.moveTo({0, 0, 20});
    w.frame(kStep);
    w.beam().Shoot();
    std::vector<int> frames;
    for (int step = 0; step < 12; ++step) {
        w.frame(kStep);
        frames.push_back(w.shownFrame());
    }
    // 1 / 30 s lies between one step (0.02 s) and two (0.04 s); the counter restarts at each
    // change.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 0, 0, 1, 1, 2, 2, 0}));
}

TEST(Laser, FiringAimsTheBeamAtTheGroundAndIdleFoldsItBackToTheMuzzle) {
    LaserWorld w;
    w.moveTo({2, 0, 20});
    w.frame(kStep);
    w.beam().Shoot();
    EXPECT_TRUE(w.beam().muzzelEffect->activeSelf());
    EXPECT_TRUE(w.beam()._audioSource->isPlaying());
    w.frame(kStep);
    ck::Vec3 end = w.beam().pos2->position();
    EXPECT_EQ(end.y, 0.0f);
    EXPECT_NEAR(end.x, 2, 1e-3);
    EXPECT_NEAR(end.z, 23, 1e-3);
    EXPECT_TRUE(w.beam().hitEffect->activeSelf());
    EXPECT_EQ(w.beam().hitEffect->position(), end);
    ck::LineRenderer& line = *w.beam().myLineRenderer;
    EXPECT_EQ(line.point(0), w.beam().object().position());
    EXPECT_EQ(line.point(1), end);

    // Over empty space the beam's end stays at the last aim point.
    w.moveTo({0, 0, 0});
    w.pointer->move(WeaponWorld::kSky);
    w.frames(3, kStep);
    EXPECT_EQ(w.beam().pos2->position(), end);

    w.beam().StopShoot();
    EXPECT_FALSE(w.beam().hitEffect->activeSelf());
    EXPECT_FALSE(w.beam().muzzelEffect->activeSelf());
    EXPECT_FALSE(w.beam()._audioSource->isPlaying());
    w.frame(kStep);
    EXPECT_EQ(w.beam().pos2->position(), w.beam().shootPos->position());
    EXPECT_EQ(line.point(1), w.beam().shootPos->position());
}

TEST(Laser, AReleaseBeforeTheFirstIntervalDealsNoDamage) {
    LaserWorld w;
    RecordingEnemy& enemy = placeRecordingEnemy(w.scene, {0, 0.5f, 23}, bulletType::Red);
    w.moveTo({0, 0, 20});
    w.frame(kStep);
    w.beam().Shoot();
    w.frames(4, kStep);  // 0.08 s of the 0.1 s interval
    w.beam().StopShoot();
    w.frames(20, kStep);
    EXPECT_TRUE(enemy.hits.empty());
}

TEST(Laser, EachTickHitsOnlyTheFirstEnemyNearTheEndWithTheColourOfThatTick) {
    LaserWorld w;
    RecordingEnemy& first = placeRecordingEnemy(w.scene, {0, 0.5f, 23}, bulletType::Red);
    RecordingEnemy& second = placeRecordingEnemy(w.scene, {1, 0.5f, 24}, bulletType::Blue);
    w.moveTo({0, 0, 20});
    w.frame(kStep);

    w.setColour(bulletType::Blue);
    w.beam().Shoot();
    w.frames(12, kStep);  // 0.24 s: two ticks of 0.1 s
    ASSERT_EQ(first.hits.size(), 2u);
    EXPECT_EQ(first.hits[0].type, bulletType::Blue);
    EXPECT_EQ(first.hits[1].type, bulletType::Blue);
    EXPECT_EQ(first.hits[0].damage, w.beam().damage);
    EXPECT_TRUE(second.hits.empty());

    // The release flips the colour; the next burst ticks in the other one.
    w.beam().StopShoot();
    EXPECT_EQ(w.colour(), bulletType::Red);
    w.beam().Shoot();
    w.frames(6, kStep);
    ASSERT_EQ(first.hits.size(), 3u);
    EXPECT_EQ(first.hits[2].type, bulletType::Red);
    EXPECT_TRUE(second.hits.empty());
}

// Ticks in one second of holding the beam on an enemy, at a fire-rate level.
std::size_t ticksInOneSecond(int fireRateLevel) {
    WeaponWorld w({.selectedWeapon = WeaponWorld::kLaser, .fireRateLevel = fireRateLevel});
    RecordingEnemy& e = placeRecordingEnemy(w.scene, {0, 0.5f, 23}, bulletType::Red);
    w.moveTo({0, 0, 20});
    w.frame(kStep);
    w.laser->Shoot();
    w.frames(50, kStep);
    return e.hits.size();
}

TEST(Laser, AShorterIntervalFromTheUpgradeTicksMoreOften) {
    // Ticks fall on steps: every 5th step at 0.1 s, every 2nd or 3rd at 0.05 s.
    EXPECT_EQ(ticksInOneSecond(0), 10u);
    EXPECT_EQ(ticksInOneSecond(10), 20u);
}

}  // namespace

// The cadence of every weapon of the shop through the real frame loop: over a long hold each
// fire-rate level acts once per interval (so every level bought is faster than the one before),
// long frames never end a burst, and the beam ticks every fifth physics step at level 0.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/flow/game_manager.h"
#include "game/weapons/laser.h"
#include "game/weapons/tir_bar.h"
#include "platform/core/object.h"
#include "platform/time/clock.h"
#include "recording_enemy.h"
#include "weapon_world.h"

namespace {

constexpr ck::Vec3 kField{0, 0, 20};
// Where the beam's end lies with the pointer on kField (3 units beyond the ground point).
constexpr ck::Vec3 kBeamEnd{0, 0.5f, 23};
constexpr float kFrame = 1.0f / 60.0f;

// Counts the activations of the objects made from a projectile template: one per shot, whether
// the pool makes a new clone or hands out a used one. Clones share the template's counter.
class ShotCounter : public ck::Cloneable<ShotCounter> {
public:
    std::shared_ptr<int> count = std::make_shared<int>(0);
    void onActivate() override { ++*count; }
};

// Shots of a projectile weapon, or ticks of the beam, fired since the field was made.
struct Actions {
    std::vector<std::shared_ptr<int>> shots;
    RecordingEnemy* target = nullptr;
    int count() const {
        if (target) return static_cast<int>(target->hits.size());
        int n = 0;
        for (const auto& s : shots) n += *s;
        return n;
    }
};

Actions countActionsOf(WeaponWorld& w, int weapon) {
    Actions a;
    if (weapon == WeaponWorld::kLaser) {
        a.target = &placeRecordingEnemy(w.scene, kBeamEnd, bulletType::Red);
        return a;
    }
    const ProjectileGunObjects& gun = weapon == WeaponWorld::kGun    ? w.gun
                                      : weapon == WeaponWorld::kBomb ? w.bomb
                                                                     : w.twin;
    for (const auto& tmpl : {gun.blueTemplate, gun.redTemplate})
        a.shots.push_back(tmpl->add<ShotCounter>().count);
    return a;
}

Weapon& weaponOf(WeaponWorld& w, int weapon) {
    switch (weapon) {
        case WeaponWorld::kLaser:
            return *w.laser;
        case WeaponWorld::kBomb:
            return *w.bomb.gun;
        case WeaponWorld::kTwin:
            return *w.twin.gun;
        default:
            return *w.gun.gun;
    }
}

struct HoldResult {
    int actions;
    float interval;
};

// A player's ten-second hold on the field with `weapon` selected at `level`, at 60 frames a
// second, through the input: the frame that sees the press, then ten seconds of frames.
HoldResult holdForTenSeconds(int weapon, int level) {
    WeaponWorld w({.selectedWeapon = weapon, .fireRateLevel = level, .twinGun = true});
    Actions actions = countActionsOf(w, weapon);
    w.moveTo(kField);
    w.frame();
    w.gm->PlayTime(true);
    w.pressAt(kField);
    w.frame(kFrame);
    w.frames(600, kFrame);
    return {actions.count(), weaponOf(w, weapon).fireRate};
}

const char* nameOf(int weapon) {
    constexpr const char* names[] = {"gun", "beam", "bomb launcher", "twin gun"};
    return names[weapon];
}

std::string testName(const testing::TestParamInfo<int>& p) {
    constexpr const char* names[] = {"Gun", "Beam", "Bomb", "Twin"};
    return names[p.param];
}

class EveryLevel : public testing::TestWithParam<int> {};

TEST_P(EveryLevel, ActsOncePerIntervalSoEachLevelBoughtIsFasterThanTheOneBefore) {
    const int weapon = GetParam();
    int previous = -1;
    for (int level = 0; level <= 10; ++level) {
        const HoldResult r = holdForTenSeconds(weapon, level);
        ASSERT_GT(r.interval, kFrame) << "the rule holds while the interval is longer than a frame";
        // The shot at the press (the beam deals nothing at the press), then one per interval.
        const double atPress = weapon == WeaponWorld::kLaser ? 0 : 1;
        const double expected = atPress + std::floor(10.0 / static_cast<double>(r.interval));
        EXPECT_NEAR(r.actions, expected, 1)
            << nameOf(weapon) << " at level " << level << ", interval " << r.interval;
        EXPECT_GT(r.actions, previous)
            << nameOf(weapon) << ": level " << level << " must be faster than level " << level - 1;
        previous = r.actions;
    }
}

INSTANTIATE_TEST_SUITE_P(Weapons, EveryLevel,
                         testing::Values(WeaponWorld::kGun, WeaponWorld::kLaser, WeaponWorld::kBomb,
                                         WeaponWorld::kTwin),
                         testName);

struct LongFrameCase {
    int weapon;
    int level;
    float frameSeconds;
};

void PrintTo(const LongFrameCase& c, std::ostream* os) {
    constexpr const char* names[] = {"gun", "beam", "bomb", "twin"};
    *os << names[c.weapon] << " at level " << c.level << ", " << c.frameSeconds << " s frames";
}

class LongFrames : public testing::TestWithParam<LongFrameCase> {};

TEST_P(LongFrames, FireOneShotEachAndNeverEndTheBurst) {
    const LongFrameCase c = GetParam();
    WeaponWorld w({.selectedWeapon = c.weapon, .fireRateLevel = c.level, .twinGun = true});
    Actions actions = countActionsOf(w, c.weapon);
    Weapon& gun = weaponOf(w, c.weapon);
    ASSERT_LT(gun.fireRate, c.frameSeconds / 2)
        << "each frame carries the timer past two intervals";
    w.moveTo(kField);
    w.frame();
    w.gm->PlayTime(true);
    w.pressAt(kField);
    w.frame();
    ASSERT_EQ(actions.count(), 1) << "the shot at the press";
    for (int i = 1; i <= 8; ++i) {
        w.frame(c.frameSeconds);
        EXPECT_EQ(actions.count(), 1 + i) << "one shot on long frame " << i;
        EXPECT_LT(gun.timer, gun.fireRate) << "less than an interval is kept";
    }
    // Back to steady frames, the burst goes on at its own cadence.
    const int beforeSteady = actions.count();
    w.frames(60, kFrame);
    EXPECT_NEAR(actions.count() - beforeSteady, std::floor(1.0f / gun.fireRate), 1);
    EXPECT_TRUE(gun.shooting);
}

INSTANTIATE_TEST_SUITE_P(Hitches, LongFrames,
                         testing::Values(LongFrameCase{WeaponWorld::kGun, 0, 0.25f},
                                         LongFrameCase{WeaponWorld::kGun, 0, 1.0f / 3.0f},
                                         LongFrameCase{WeaponWorld::kTwin, 10, 0.25f},
                                         LongFrameCase{WeaponWorld::kTwin, 10, 1.0f / 3.0f}));

TEST(BeamCadence, TicksFiftyTimesInFiveSecondsOfStepsAtLevelZero) {
    WeaponWorld w({.selectedWeapon = WeaponWorld::kLaser});
    RecordingEnemy& enemy = placeRecordingEnemy(w.scene, kBeamEnd, bulletType::Red);
    ASSERT_FLOAT_EQ(w.laser->fireRate, 0.1f);
    w.moveTo(kField);
    w.frame(ck::Clock::kFixedStep);
    w.laser->Shoot();
    std::vector<int> tickSteps;
    for (int step = 1; step <= 250; ++step) {
        const std::size_t before = enemy.hits.size();
        w.frame(ck::Clock::kFixedStep);
        if (enemy.hits.size() > before) tickSteps.push_back(step);
    }
    EXPECT_NEAR(static_cast<double>(tickSteps.size()), 50, 1);
    // At most one tick a step, and never more than five steps apart.
    for (std::size_t i = 1; i < tickSteps.size(); ++i)
        EXPECT_LE(tickSteps[i] - tickSteps[i - 1], 5) << "tick " << i;
}

TEST(BeamCadence, AStepNeverTicksTwiceAndTheTimerKeepsLessThanAnInterval) {
    // The beam at its shortest interval (level 10: 0.05 s) against the longest frame the loop
    // allows: the steps of one long frame each tick at most once.
    WeaponWorld w({.selectedWeapon = WeaponWorld::kLaser, .fireRateLevel = 10});
    RecordingEnemy& enemy = placeRecordingEnemy(w.scene, kBeamEnd, bulletType::Red);
    w.moveTo(kField);
    w.frame(ck::Clock::kFixedStep);
    w.laser->Shoot();
    w.frame(1.0f / 3.0f);
    const std::size_t afterHitch = enemy.hits.size();
    // 1/3 s is 16 or 17 steps of 0.02 s: a tick every 2.5 steps, never two in a step.
    EXPECT_GE(afterHitch, 6u);
    EXPECT_LE(afterHitch, 7u);
    EXPECT_LT(w.laser->timer, w.laser->fireRate);
    w.frames(50, ck::Clock::kFixedStep);
    EXPECT_NEAR(static_cast<double>(enemy.hits.size() - afterHitch), 20, 1);
}

}  // namespace

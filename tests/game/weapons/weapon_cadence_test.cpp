// The cadence of every weapon of the shop through the real frame loop: over a long hold at 60, 30
// and 20 frames a second each fire-rate level acts once per interval (so every level bought is
// faster than the one before), long frames fire every shot due in them, evenly spaced, and never
// end a burst, and the beam ticks every fifth physics step at level 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "game/flow/game_manager.h"
#include "game/weapons/bullet.h"
#include "game/weapons/cadence.h"
#include "game/weapons/laser.h"
#include "game/weapons/tir_bar.h"
#include "platform/core/clock.h"
#include "platform/core/object.h"
#include "tests/game/weapons/recording_enemy.h"
#include "tests/game/weapons/weapon_world.h"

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

// A player's ten-second hold on the field with `weapon` selected at `level`, in frames of
// `frameSeconds`, through the input: ten seconds of frames, the first of which sees the press.
HoldResult holdForTenSeconds(int weapon, int level, float frameSeconds) {
    WeaponWorld w({.selectedWeapon = weapon, .fireRateLevel = level, .twinGun = true});
    Actions actions = countActionsOf(w, weapon);
    w.moveTo(kField);
    w.frame();
    w.gm->PlayTime(true);
    w.pressAt(kField);
    const int frames = static_cast<int>(std::lround(10.0 / frameSeconds));
    w.frames(frames, frameSeconds);  // the first sees the press
    return {actions.count(), weaponOf(w, weapon).fireRate};
}

const char* nameOf(int weapon) {
    constexpr const char* names[] = {"gun", "beam", "bomb launcher", "twin gun"};
    return names[weapon];
}

struct HoldCase {
    int weapon;
    int fps;
};

void PrintTo(const HoldCase& c, std::ostream* os) {
    *os << nameOf(c.weapon) << " at " << c.fps << " fps";
}

std::string testName(const testing::TestParamInfo<HoldCase>& p) {
    constexpr const char* names[] = {"Gun", "Beam", "Bomb", "Twin"};
    return std::string(names[p.param.weapon]) + "At" + std::to_string(p.param.fps) + "Fps";
}

class EveryLevel : public testing::TestWithParam<HoldCase> {};

TEST_P(EveryLevel, ActsOncePerIntervalSoEachLevelBoughtIsFasterThanTheOneBefore) {
    const HoldCase c = GetParam();
    const float frame = 1.0f / static_cast<float>(c.fps);
    int previous = -1;
    for (int level = 0; level <= 10; ++level) {
        const HoldResult r = holdForTenSeconds(c.weapon, level, frame);
        // The shot at the press (the beam deals nothing at the press), then one per interval,
        // however many intervals a frame spans.
        const double atPress = c.weapon == WeaponWorld::kLaser ? 0 : 1;
        const double expected = atPress + std::floor(10.0 / static_cast<double>(r.interval));
        EXPECT_NEAR(r.actions, expected, 1)
            << nameOf(c.weapon) << " at level " << level << ", interval " << r.interval << ", "
            << c.fps << " fps";
        EXPECT_GT(r.actions, previous) << nameOf(c.weapon) << " at " << c.fps << " fps: level "
                                       << level << " must be faster than level " << level - 1;
        previous = r.actions;
    }
}

std::vector<HoldCase> holdCases() {
    std::vector<HoldCase> cases;
    for (int weapon :
         {WeaponWorld::kGun, WeaponWorld::kLaser, WeaponWorld::kBomb, WeaponWorld::kTwin})
        for (int fps : {60, 30, 20}) cases.push_back({weapon, fps});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Weapons, EveryLevel, testing::ValuesIn(holdCases()), testName);

// Remembers every projectile of a template as it is activated (clones share the list).
class ShotLog : public ck::Cloneable<ShotLog> {
public:
    std::shared_ptr<std::vector<ck::Ref<ck::Object>>> shots =
        std::make_shared<std::vector<ck::Ref<ck::Object>>>();
    void onActivate() override { shots->push_back(object().ref()); }
};

struct LongFrameCase {
    int weapon;
    int level;
    float frameSeconds;
};

void PrintTo(const LongFrameCase& c, std::ostream* os) {
    *os << nameOf(c.weapon) << " at level " << c.level << ", " << c.frameSeconds << " s frames";
}

class LongFrames : public testing::TestWithParam<LongFrameCase> {};

TEST_P(LongFrames, FireEveryShotDueEvenlySpacedAndNeverEndTheBurst) {
    const LongFrameCase c = GetParam();
    WeaponWorld w({.selectedWeapon = c.weapon, .fireRateLevel = c.level, .twinGun = true});
    const ProjectileGunObjects& objects = c.weapon == WeaponWorld::kTwin ? w.twin : w.gun;
    auto shots = objects.redTemplate->add<ShotLog>().shots;
    TirBar& gun = *objects.gun;
    const float speed = objects.redTemplate->get<Bullet>()->speed;
    ASSERT_LT(gun.fireRate, c.frameSeconds / 2)
        << "each frame carries the timer past two intervals";
    w.setColour(bulletType::Red);
    w.moveTo(kField);
    w.frame();
    w.gm->PlayTime(true);
    w.pressAt(kField);
    w.frame();
    ASSERT_EQ(shots->size(), 1u) << "the shot at the press";
    const ck::Vec3 muzzle = gun.shootPos->position();
    for (int i = 1; i <= 8; ++i) {
        const std::size_t before = shots->size();
        w.frame(c.frameSeconds);
        const std::size_t fired = shots->size() - before;
        EXPECT_LE(fired, static_cast<std::size_t>(mostShotsPerFrame(gun.fireRate)));
        EXPECT_GE(fired, static_cast<std::size_t>(std::floor(c.frameSeconds / gun.fireRate)))
            << "every shot due in long frame " << i;
        EXPECT_LT(gun.timer, gun.fireRate) << "less than an interval is kept";
        // The newest at the muzzle, each earlier one an interval's flight further on (unless its
        // flight would have ended, when it waits at its aim point).
        for (std::size_t k = 0; k < fired; ++k) {
            const ck::Object* shot = (*shots)[shots->size() - 1 - k].get();
            ASSERT_NE(shot, nullptr);
            const Bullet& b = *shot->get<Bullet>();
            const float flown = ck::distance(shot->position(), muzzle);
            const float want = std::min(speed * gun.fireRate * static_cast<float>(k),
                                        ck::distance(b.target, muzzle));
            EXPECT_NEAR(flown, want, 1e-3f) << "shot " << k << " from the newest, frame " << i;
        }
    }
    // All of them arrive and the burst goes on at its own cadence on steady frames.
    const std::size_t beforeSteady = shots->size();
    w.frames(60, kFrame);
    EXPECT_NEAR(static_cast<double>(shots->size() - beforeSteady), std::floor(1.0f / gun.fireRate),
                1);
    EXPECT_TRUE(gun.shooting);
    w.release();
    w.frames(120, kFrame);
    for (const auto& shot : *shots)
        if (const ck::Object* o = shot.get()) {
            EXPECT_FALSE(o->activeSelf()) << "every shot landed";
        }
}

INSTANTIATE_TEST_SUITE_P(Hitches, LongFrames,
                         testing::Values(LongFrameCase{WeaponWorld::kGun, 0, 0.25f},
                                         LongFrameCase{WeaponWorld::kGun, 0, 1.0f / 3.0f},
                                         LongFrameCase{WeaponWorld::kTwin, 10, 0.25f},
                                         LongFrameCase{WeaponWorld::kTwin, 10, 1.0f / 3.0f}));

TEST(Cadence, ACallActsForEveryIntervalUpToItsBoundAndKeepsLessThanOne) {
    struct Case {
        float timer, elapsed, interval;
        int most, acts;
    };
    const Case cases[] = {
        {0.0f, 0.05f, 0.1f, 4, 0}, {0.05f, 0.05f, 0.1f, 4, 1},    // one interval reached
        {0.05f, 0.3f, 0.1f, 4, 3}, {0.0f, 10.0f, 0.1f, 4, 4},     // the bound holds
        {0.0f, 0.5f, 0.0f, 4, 1},  {0.0f, 0.5f, INFINITY, 4, 0},  // the fastest, and never
        {0.0f, 0.5f, NAN, 4, 0},
    };
    for (const Case& c : cases) {
        float timer = c.timer;
        EXPECT_EQ(advanceCadence(timer, c.elapsed, c.interval, c.most), c.acts)
            << c.timer << " + " << c.elapsed << " at " << c.interval;
        if (c.interval > 0 && std::isfinite(c.interval)) {
            EXPECT_LT(timer, c.interval);
        }
    }
    EXPECT_EQ(mostShotsPerFrame(0.1f), 4) << "a third of a second holds 3 intervals, plus the kept";
    EXPECT_EQ(mostActionsIn(ck::Clock::kFixedStep, 0.05f), 1);
    EXPECT_GT(mostShotsPerFrame(1e-30f), 0) << "held inside int's range";
}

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

// The projectile gun: the shot at the press, the cadence that keeps the time beyond each interval,
// the aim through the camera ray, and the template by colour.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include <vector>

#include "game/weapons/bullet.h"
#include "game/weapons/tir_bar.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "tests/game/weapons/weapon_world.h"

namespace {

constexpr ck::Vec3 kField{0, 0, 20};

// The pointer rests on `at` (latched by one frame) and the trigger is pulled directly, so the
// cadence starts from the press itself.
void pullTriggerAt(WeaponWorld& w, ck::Vec3 at) {
    w.moveTo(at);
    w.frame();
    w.gun.gun->Shoot();
}

TEST(TirBar, ShootFiresAtOnce) {
    WeaponWorld w;
    pullTriggerAt(w, kField);
    EXPECT_EQ(w.gunShots(), 1);
    EXPECT_TRUE(w.gun.gun->shooting);
}

TEST(TirBar, AtThreeHundredthsFramesAndATenthIntervalShotsKeepTheTimeBeyondTheInterval) {
    WeaponWorld w;
    pullTriggerAt(w, kField);
    std::vector<int> shotFrames;
    for (int frame = 1; frame <= 100; ++frame) {
        int before = w.gunShots();
        w.frame(0.03f);
        if (w.gunShots() > before) shotFrames.push_back(frame);
    }
    // Three seconds hold 30 intervals: 30 shots, three or four frames apart (dropping the 0.02 s
    // beyond each interval would make every gap four frames, 25 shots, a slower gun).
    ASSERT_NEAR(static_cast<double>(shotFrames.size()), 30, 1);
    EXPECT_EQ(shotFrames.front(), 4);
    for (std::size_t i = 1; i < shotFrames.size(); ++i) {
        const int gap = shotFrames[i] - shotFrames[i - 1];
        EXPECT_TRUE(gap == 3 || gap == 4) << "gap " << gap << " before shot " << i;
    }
}

class OneLongFrame : public testing::TestWithParam<float> {};

TEST_P(OneLongFrame, FiresEveryShotDueInItAndTheBurstGoesOn) {
    const float frameSeconds = GetParam();
    WeaponWorld w;
    pullTriggerAt(w, kField);
    ASSERT_EQ(w.gunShots(), 1);
    w.frame(frameSeconds);
    // One shot per whole interval of 0.1 s the frame spans, the rest kept for the next.
    const int due = static_cast<int>(std::floor(frameSeconds / 0.1f + 1e-4f));
    EXPECT_EQ(w.gunShots(), 1 + due) << "every shot that fell due in the frame";
    EXPECT_LT(w.gun.gun->timer, w.gun.gun->fireRate);
    int afterLongFrame = w.gunShots();
    w.frames(40, 0.03f);
    EXPECT_NEAR(w.gunShots() - afterLongFrame, 12, 1) << "1.2 s of steady frames";
    // Release and press again: a new burst starts a new interval.
    w.gun.gun->StopShoot();
    int before = w.gunShots();
    w.gun.gun->Shoot();
    w.frames(8, 0.03f);
    EXPECT_EQ(w.gunShots(), before + 1 + 2);
}

INSTANTIATE_TEST_SUITE_P(Frames, OneLongFrame,
                         testing::Values(0.1f, 0.15f, 0.2f, 0.25f, 1.0f / 3.0f));

TEST(TirBar, ARayOverNothingFiresNothingUntilItMeetsSomething) {
    WeaponWorld w;
    w.pressAtScreen(WeaponWorld::kSky);
    w.frame();
    w.gun.gun->Shoot();
    w.frames(30, 0.03f);
    EXPECT_EQ(w.gunShots(), 0);
    EXPECT_TRUE(w.gun.gun->shooting);
    // The cadence kept restarting while nothing was hit; on the ground it fires again.
    w.moveTo(kField);
    w.frames(4, 0.03f);
    EXPECT_EQ(w.gunShots(), 1);
}

TEST(TirBar, ARayThatMeetsNoGroundAimsAtTheOriginsAimPoint) {
    WeaponWorld w;
    w.ground->setName("Floor");
    w.setColour(bulletType::Red);
    pullTriggerAt(w, kField);
    ASSERT_EQ(w.gunShots(), 1);
    EXPECT_EQ(w.gun.gun->hitPos, (ck::Vec3{0, 0, 3}));
    ck::Object* shot = w.scene.findByName("TirBarRedBullet(Clone)");
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->get<Bullet>()->target, (ck::Vec3{0, 0, 3}));
}

TEST(TirBar, TheAimPointIsOnTheGroundThreeUnitsBeyondThePointUnderTheFinger) {
    WeaponWorld w;
    // A raised ground: the aim point still has height 0.
    w.ground->setLocalPosition(w.ground->localPosition() + ck::Vec3{0, 2, 0});
    w.frame();
    const ck::Vec3 under{4, 2, 20};
    pullTriggerAt(w, under);
    ASSERT_EQ(w.gunShots(), 1);
    ck::Vec3 aim = w.gun.gun->hitPos;
    EXPECT_EQ(aim.y, 0.0f);
    EXPECT_NEAR(aim.x, under.x, 1e-3);
    EXPECT_NEAR(aim.z, under.z + 3, 1e-3);
    // The turning part faces the aim point.
    ck::Object& turret = *w.gun.gun->gun;
    ck::Vec3 toAim = ck::normalize(aim - turret.position());
    EXPECT_NEAR(ck::dot(turret.forward(), toAim), 1.0f, 1e-4);
}

struct ColourCase {
    bulletType colour;
    const char* projectile;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << (c.colour == bulletType::Red ? "red" : "blue");
}

class TemplateByColour : public testing::TestWithParam<ColourCase> {};

TEST_P(TemplateByColour, EachShotTakesTheTemplateOfTheCurrentColourFromTheMuzzle) {
    const ColourCase c = GetParam();
    WeaponWorld w;
    w.setColour(c.colour);
    w.moveTo(kField);
    w.frame();
    // The muzzle as the shot leaves it: the turning part turns toward the aim point afterwards.
    const ck::Vec3 muzzle = w.gun.gun->shootPos->position();
    w.gun.gun->Shoot();
    ck::Object* shot = w.scene.findByName(c.projectile);
    ASSERT_NE(shot, nullptr);
    EXPECT_TRUE(shot->activeSelf());
    EXPECT_EQ(shot->get<Bullet>()->type, c.colour);
    EXPECT_EQ(shot->position(), muzzle);
}

INSTANTIATE_TEST_SUITE_P(Colours, TemplateByColour,
                         testing::Values(ColourCase{bulletType::Blue, "TirBarBlueBullet(Clone)"},
                                         ColourCase{bulletType::Red, "TirBarRedBullet(Clone)"}));

}  // namespace

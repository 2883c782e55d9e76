// The input: press and release edges while play time is on, and the trigger released at level end.
#include <gtest/gtest.h>

#include <ostream>

#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/weapons/game_play.h"
#include "game/weapons/laser.h"
#include "game/weapons/tir_bar.h"
#include "platform/input/pointer_input.h"
#include "tests/game/weapons/weapon_world.h"

namespace {

constexpr ck::Vec3 kField{0, 0, 20};

TEST(GamePlay, PressAndReleaseInOneFrameFireOneShotOfTheColourThenFlipIt) {
    WeaponWorld w;
    w.gm->PlayTime(true);
    w.setColour(bulletType::Red);
    w.pressAt(kField);
    w.release();
    w.frame();
    EXPECT_EQ(w.gunShots(), 1);
    EXPECT_EQ(w.countNamed("TirBarRedFlight(Clone)"), 1);
    EXPECT_EQ(w.colour(), bulletType::Blue);
    EXPECT_FALSE(w.gun.gun->shooting);
    // The trigger is off: nothing more follows.
    w.frames(30);
    EXPECT_EQ(w.gunShots(), 1);
    EXPECT_EQ(w.colour(), bulletType::Blue);
}

TEST(GamePlay, HoldingFiresOnTheCadenceAndTheReleaseFlipsOnce) {
    WeaponWorld w;
    w.gm->PlayTime(true);
    w.setColour(bulletType::Blue);
    w.pressAt(kField);
    w.frame();
    EXPECT_TRUE(w.gun.gun->shooting);
    w.frames(30, 0.03f);
    EXPECT_GT(w.gunShots(), 1);
    EXPECT_EQ(w.countNamed("TirBarRedFlight(Clone)"), 0);
    w.release();
    w.frame();
    EXPECT_EQ(w.colour(), bulletType::Red);
}

// A hold taken away (the page hidden, focus lost) stops every weapon without ending the burst's
// colour; the next press and release flip as usual.
TEST(GamePlay, ACancelledHoldStopsTheWeaponWithoutFlippingTheColour) {
    for (int weapon : {WeaponWorld::kGun, WeaponWorld::kLaser}) {
        SCOPED_TRACE(weapon);
        WeaponWorld w({.selectedWeapon = weapon});
        w.gm->PlayTime(true);
        w.setColour(bulletType::Red);
        Weapon* gun = weapon == WeaponWorld::kGun ? static_cast<Weapon*>(w.gun.gun.get())
                                                  : static_cast<Weapon*>(w.laser.get());
        ASSERT_NE(gun, nullptr);
        w.pressAt(kField);
        w.frame();
        ASSERT_TRUE(gun->shooting);
        w.pointer->cancel();
        w.frame();
        EXPECT_FALSE(gun->shooting);
        EXPECT_EQ(w.colour(), bulletType::Red);
        const int shots = w.gunShots();
        w.frames(30, 0.03f);
        EXPECT_EQ(w.gunShots(), shots) << "the trigger stays off";
        w.pressAt(kField);
        w.release();
        w.frame();
        EXPECT_EQ(w.colour(), bulletType::Blue);
    }
}

TEST(GamePlay, PressesAndReleasesWhilePlayTimeIsOffAreIgnored) {
    WeaponWorld w;
    ASSERT_FALSE(w.gm->PlayTime());
    w.setColour(bulletType::Red);
    w.pressAt(kField);
    w.frame();
    w.frames(10);
    w.release();
    w.frame();
    w.pressAt(kField);
    w.release();
    w.frame();
    EXPECT_EQ(w.gunShots(), 0);
    EXPECT_FALSE(w.gun.gun->shooting);
    EXPECT_EQ(w.colour(), bulletType::Red);
}

// Wrapped so that its printer is this file's own: a PrintTo for the global enum would have to be
// seen by every file that prints one, or the test names come out as raw bytes in some builds.
struct Ending {
    LevelState state;
};

void PrintTo(const Ending& e, std::ostream* os) {
    *os << levelStateName(e.state);
}

class LevelEnd : public testing::TestWithParam<Ending> {};

TEST_P(LevelEnd, ReleasesTheTriggerOnceAndALaterReleaseDoesNothing) {
    WeaponWorld w;
    w.gm->PlayTime(true);
    w.setColour(bulletType::Red);
    w.pressAt(kField);
    w.frame();
    ASSERT_TRUE(w.gun.gun->shooting);

    w.lm->OnEnd.invoke(GetParam().state);
    EXPECT_FALSE(w.gun.gun->shooting);
    // Flipped exactly once: a second StopShoot would have flipped it back.
    EXPECT_EQ(w.colour(), bulletType::Blue);
    ASSERT_FALSE(w.gm->PlayTime());

    // The finger lifts after play time ended: the weapon stays as the level end left it.
    w.release();
    w.frame();
    EXPECT_EQ(w.colour(), bulletType::Blue);
    EXPECT_FALSE(w.gun.gun->shooting);
}

INSTANTIATE_TEST_SUITE_P(WonOrLost, LevelEnd, testing::Values(Ending{LevelState::Win}, Ending{LevelState::Lose}));

}  // namespace

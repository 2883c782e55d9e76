// The weapon selector: the saved weapon, the fire interval by fire-rate level, the looks, and the
// two ChangeGun overloads.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <vector>

#include "game/weapons/game_play.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/laser.h"
#include "game/weapons/tir_bar.h"
#include "game/weapons/weapons_name.h"
#include "platform/core/object.h"
#include "platform/device/log.h"
#include "tests/game/weapons/weapon_world.h"

namespace {

// Which of the holder's looks (children 1-3 of child 0) are shown.
std::vector<bool> shownLooks(const ck::Object& weapon) {
    // Child 0 of the weapon holds the looks. The holder's own child 0 is skipped, so the returned
    // flags stand for child indices 1, 2 and 3 in that order.
    const ck::Object& holder = weapon.child(0);
    return {holder.child(1).activeSelf(), holder.child(2).activeSelf(),
            holder.child(3).activeSelf()};
}

// The expected intervals lie on one line, 0.1 - 0.005 * level: level 4 gives 0.08 and level 10
// gives 0.05.
struct IntervalCase {
    int level;
    float expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// IntervalCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const IntervalCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class FireIntervalByLevel : public testing::TestWithParam<IntervalCase> {};

TEST_P(FireIntervalByLevel, SelectedAndLaterSelectedWeaponsFollowTheTrack) {
    const IntervalCase c = GetParam();
    WeaponWorld w({.fireRateLevel = c.level});
    // Two fields differ only in case: fireRate is the interval in use, FireRate the base it is
    // computed from.
    EXPECT_FLOAT_EQ(w.gun.gun->fireRate, c.expected);
    // The base interval is never touched.
    EXPECT_FLOAT_EQ(w.gun.gun->FireRate, 0.1f);
    // A weapon picked later computes its interval from the same track.
    w.selector.gunManager->ChangeGun(WeaponWorld::kLaser);
    // The laser was not the saved weapon, so its interval is checked only after the ChangeGun call
    // has selected it.
    EXPECT_FLOAT_EQ(w.laser->fireRate, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, FireIntervalByLevel,
                         testing::Values(IntervalCase{0, 0.1f}, IntervalCase{4, 0.08f},
                                         IntervalCase{10, 0.05f}));

// The flags in `shown` follow the order of shownLooks, and at most one of them is true.
struct LookCase {
    int level;
    std::vector<bool> shown;
};

void PrintTo(const LookCase& c, std::ostream* os) {
    *os << "level " << c.level;
}

class LooksByLevel : public testing::TestWithParam<LookCase> {};

TEST_P(LooksByLevel, TheSavedWeaponShowsTheLookOfTheLevel) {
    const LookCase c = GetParam();
    WeaponWorld w({.fireRateLevel = c.level});
    EXPECT_EQ(shownLooks(w.gun.gun->object()), c.shown);
}

// The levels sit on both sides of each switch: 5 is still the first look, 6 and 8 are the second,
// 9 is already the third.
INSTANTIATE_TEST_SUITE_P(Levels, LooksByLevel,
                         testing::Values(LookCase{5, {true, false, false}},
                                         LookCase{6, {false, true, false}},
                                         LookCase{8, {false, true, false}},
                                         LookCase{9, {false, false, true}}));

// The selection is visible in several places that must agree: the index, the active objects, the
// weapon the input fires, and both getters.
TEST(GunManager, ActivatesTheSavedWeaponAndHandsItToTheInput) {
    WeaponWorld w({.selectedWeapon = WeaponWorld::kLaser});
    EXPECT_EQ(w.selector.gunManager->currentGun, WeaponWorld::kLaser);
    EXPECT_TRUE(w.laser->object().activeSelf());
    EXPECT_FALSE(w.gun.gun->object().activeSelf());
    EXPECT_FALSE(w.bomb.gun->object().activeSelf());
    EXPECT_EQ(w.selector.gamePlay->activeGun.get(), w.laser.get());
    EXPECT_EQ(w.selector.gunManager->CurrentGun().get(), w.laser.get());
    EXPECT_EQ(w.selector.gunManager->GetCurrentGun().get(), w.laser.get());
}

class SavedWeaponOutOfRange : public testing::TestWithParam<int> {};

// The fallback must hold for negative indices as well as large ones, so a check against the upper
// end alone would not pass.
TEST_P(SavedWeaponOutOfRange, SelectsWeaponZeroAndWarns) {
    WeaponWorld w({.selectedWeapon = GetParam()});
    EXPECT_EQ(w.selector.gunManager->currentGun, WeaponWorld::kGun);
    EXPECT_TRUE(w.gun.gun->object().activeSelf());
    EXPECT_FALSE(w.laser->object().activeSelf());
    EXPECT_EQ(w.selector.gamePlay->activeGun.get(), w.gun.gun.get());
    // The log is searched for the name of the saved field, so rewording the warning without that
    // name breaks this test.
    EXPECT_TRUE(w.log->contains(ck::LogLevel::Warning, "selectedWeapon"));
}

// Three weapons in this field: 3 is just past the end.
INSTANTIATE_TEST_SUITE_P(Indices, SavedWeaponOutOfRange, testing::Values(3, 99, -1, INT32_MIN));

TEST(GunManager, ChangingToTheCurrentWeaponRecomputesItsIntervalAndKeepsTheTrigger) {
    WeaponWorld w({.fireRateLevel = 4});
    TirBar& gun = *w.gun.gun;
    gun.shooting = true;
    // An interval of 1 is one the track never gives, so finding 0.08 afterwards proves that the
    // call computed it again instead of returning early for the current weapon.
    gun.fireRate = 1;
    w.selector.gunManager->ChangeGun(WeaponWorld::kGun);
    EXPECT_TRUE(gun.object().activeSelf());
    EXPECT_FLOAT_EQ(gun.fireRate, 0.08f);
    // The trigger was set by hand before the call; selecting the same weapon again must not end a
    // burst in progress.
    EXPECT_TRUE(gun.shooting);
}

TEST(GunManager, ChangeByIndexShowsTheLookButChangeByNameOnlySwitches) {
    WeaponWorld w({.fireRateLevel = 6});
    GunManager& guns = *w.selector.gunManager;

    // The enum argument picks the overload by name. The bomb has not been selected before, so none
    // of its looks has been shown yet and all three flags stay false.
    guns.ChangeGun(WeaponsName::Bomb);
    EXPECT_TRUE(w.bomb.gun->object().activeSelf());
    EXPECT_FALSE(w.gun.gun->object().activeSelf());
    EXPECT_EQ(w.selector.gamePlay->activeGun.get(), w.bomb.gun.get());
    EXPECT_EQ(shownLooks(w.bomb.gun->object()), (std::vector<bool>{false, false, false}));

    // The cast picks the overload by index, which also shows the look: level 6 gives the second
    // one.
    guns.ChangeGun(static_cast<int>(WeaponsName::Laser));
    EXPECT_TRUE(w.laser->object().activeSelf());
    EXPECT_FALSE(w.bomb.gun->object().activeSelf());
    EXPECT_EQ(shownLooks(w.laser->object()), (std::vector<bool>{false, true, false}));
}

// Index 7 lies beyond the three weapons. Unlike a bad saved index, which falls back to weapon 0, a
// bad index here keeps the current weapon and only logs.
TEST(GunManager, ChangeToAMissingWeaponChangesNothing) {
    WeaponWorld w;
    w.selector.gunManager->ChangeGun(7);
    EXPECT_EQ(w.selector.gunManager->currentGun, WeaponWorld::kGun);
    EXPECT_TRUE(w.gun.gun->object().activeSelf());
    EXPECT_EQ(w.selector.gamePlay->activeGun.get(), w.gun.gun.get());
    EXPECT_TRUE(w.log->contains(ck::LogLevel::Warning, "ChangeGun"));
}

}  // namespace

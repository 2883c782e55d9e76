// The three upgrade purchases and their one routine: prices and labels along each track, the coins,
// the effects at once (weapon interval and look, castle hit points, rage duration), the refusal
// without coins, and each upgrade button bound to its own purchase.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "game/castle/coin_purchase.h"
#include "game/weapons/weapon_looks.h"
#include "game/weapons/weapons_name.h"
#include "platform/ui/image.h"
#include "tests/game/castle/economy_scene.h"
#include "tests/support/power_cut_vfs.h"
#include "tests/support/temp_dir.h"

namespace {

using economy_test::EconomyScene;
using economy_test::Options;

// Selects the level label in EconomyScene::text; kPriceText selects the price label of the same
// button.
constexpr std::size_t kLevelText = 1;
constexpr std::size_t kPriceText = 2;

struct Track {
    int id;
    const char* name;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of Track. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Track& t, std::ostream* os) {
    *os << t.name;
}
constexpr Track kFire{kFireRateTrack, "fire rate"};
constexpr Track kCastle{kTowerHPTrack, "castle"};
constexpr Track kRage{kRageTrack, "rage"};

// Sets the coins and the level of one track; the other two tracks keep the defaults of Options, so
// a test sees the effect of a single track.
Options atLevel(const Track& t, std::int32_t level, std::int32_t coins) {
    Options o;
    o.record.Coin = coins;
    if (t.id == kFireRateTrack) o.fireRateLevel = level;
    if (t.id == kTowerHPTrack) o.castleLevel = level;
    if (t.id == kRageTrack) o.rageLevel = level;
    return o;
}

// An id that is neither fire rate nor castle falls through to rage, here and in trackOf, while
// press() does nothing for such an id.
ck::Button& buttonOf(const EconomyScene& s, const Track& t) {
    if (t.id == kFireRateTrack) return *s.flow.upgradeFireRate;
    if (t.id == kTowerHPTrack) return *s.flow.upgradeCastle;
    return *s.flow.upgradeRage;
}

const UpdateStructor& trackOf(const EconomyScene& s, const Track& t) {
    if (t.id == kFireRateTrack) return s.gm().fireRateUpdateInfo;
    if (t.id == kTowerHPTrack) return s.gm().towerUpdateInfo;
    return s.gm().rageUpdateInfo;
}

// Calls the purchase routine directly and hands it the button to relabel. It goes round the
// button's own binding, which BoundButton checks separately.
void press(EconomyScene& s, const Track& t) {
    ck::Button& b = buttonOf(s, t);
    if (t.id == kFireRateTrack) s.guns().UpdateFireRate(b);
    if (t.id == kTowerHPTrack) s.tower().UpdateHP(b);
    if (t.id == kRageTrack) s.gm().UpdateRagePeriod(b);
}

// One row of the label table: a track at a stored level, the texts before the press, and the state
// after it.
struct LabelCase {
    Track track;
    std::int32_t level;
    // The button before the press (as its owner labelled it) and after one press with plenty of
    // coins.
    std::string levelBefore, priceBefore;
    std::int32_t levelAfter;
    std::string levelTextAfter, priceAfter;
    bool interactableAfter;
    // Zero marks a track already at its maximum. The test then expects a refusal, an unchanged
    // balance and no check of the menu's coin text.
    std::int32_t paid;
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.track.name << " at level " << c.level;
}

class UpgradeLabels : public testing::TestWithParam<LabelCase> {};

TEST_P(UpgradeLabels, PressPaysTheLevelsPriceAndLabelsTheFollowingOne) {
    const LabelCase& c = GetParam();
    // Far above the highest price in the table, 2005, so a refusal can only come from the track
    // being at its maximum, not from a lack of coins.
    constexpr std::int32_t kCoins = 100000;
    EconomyScene s(atLevel(c.track, c.level, kCoins));
    ck::Button& b = buttonOf(s, c.track);
    EXPECT_EQ(EconomyScene::text(b, kLevelText), c.levelBefore);
    EXPECT_EQ(EconomyScene::text(b, kPriceText), c.priceBefore);

    press(s, c.track);

    EXPECT_EQ(trackOf(s, c.track).currentLevel, c.levelAfter);
    // Loads the track again from the store, so a level raised in memory but never written would
    // fail here.
    EXPECT_EQ(loadTrack(*s.store, *s.log, c.track.id).currentLevel, c.levelAfter);
    EXPECT_EQ(EconomyScene::text(b, kLevelText), c.levelTextAfter);
    EXPECT_EQ(EconomyScene::text(b, kPriceText), c.priceAfter);
    EXPECT_EQ(b.interactable, c.interactableAfter);
    EXPECT_EQ(s.record().Coin, kCoins - c.paid);
    // A press at the maximum level is refused with the same log text as a lack of coins, even with
    // 100000 coins in hand.
    EXPECT_EQ(s.log->contains(kNotEnoughMoney), c.paid == 0);
    // The menu's coin text follows a purchase.
    if (c.paid > 0) {
        EXPECT_EQ(s.flow.coinTXT->text, std::to_string(kCoins - c.paid));
    }
}

// The prices fit a straight line per track: 25 + 220 * level for fire rate, 20 + 180 * level for
// the castle and 20 + 40 * level for rage, so castle level 9 costs 20 + 1620 = 1640. The level
// labels differ: castle and rage show level + 1, while fire rate shows the level itself but 1 at
// level 0. At level 10 each shows "Max" and an empty price.
INSTANTIATE_TEST_SUITE_P(
    Tracks, UpgradeLabels,
    testing::Values(LabelCase{kFire, 0, "Lvl1", "25", 1, "Lvl1", "245", true, 25},
                    LabelCase{kFire, 9, "Lvl9", "2005", 10, "Max", "", false, 2005},
                    LabelCase{kFire, 10, "Max", "", 10, "Max", "", false, 0},
                    LabelCase{kCastle, 0, "Lvl1", "20", 1, "Lvl2", "200", true, 20},
                    LabelCase{kCastle, 9, "Lvl10", "1640", 10, "Max", "", false, 1640},
                    LabelCase{kCastle, 10, "Max", "", 10, "Max", "", false, 0},
                    LabelCase{kRage, 0, "Lvl1", "20", 1, "Lvl2", "60", true, 20},
                    LabelCase{kRage, 9, "Lvl10", "380", 10, "Max", "", false, 380},
                    LabelCase{kRage, 10, "Max", "", 10, "Max", "", false, 0}));

TEST(FireRateLabel, ShowsOneBeforeAndAfterTheFirstPurchaseThenTheLevel) {
    EconomyScene s(atLevel(kFire, 0, 1000000));
    ck::Button& b = *s.flow.upgradeFireRate;
    EXPECT_EQ(EconomyScene::text(b, kLevelText), "Lvl1");
    // Entry i is the label after press i + 1. "Lvl1" comes first because level 0 already reads
    // "Lvl1"; the tenth press reaches level 10 and "Max".
    const char* expected[] = {"Lvl1", "Lvl2", "Lvl3", "Lvl4", "Lvl5",
                              "Lvl6", "Lvl7", "Lvl8", "Lvl9", "Max"};
    for (const char* text : expected) {
        press(s, kFire);
        EXPECT_EQ(EconomyScene::text(b, kLevelText), text);
    }
    EXPECT_FALSE(b.interactable);
}

class ExactCoins : public testing::TestWithParam<Track> {};

// Boundary case: a balance equal to the price must be accepted, so a strict comparison in the
// purchase would fail here.
TEST_P(ExactCoins, ExactlyThePriceBuysAndLeavesNothing) {
    const Track t = GetParam();
    const std::int32_t price = trackPrice(t.id, 3);
    EconomyScene s(atLevel(t, 3, price));
    press(s, t);
    EXPECT_EQ(trackOf(s, t).currentLevel, 4);
    EXPECT_EQ(s.record().Coin, 0);
    EXPECT_FALSE(s.flow.message->activeSelf());
    EXPECT_FALSE(s.log->contains(kNotEnoughMoney));
}

TEST_P(ExactCoins, OneCoinLessChangesNothingAndSaysSo) {
    const Track t = GetParam();
    const std::int32_t price = trackPrice(t.id, 3);
    EconomyScene s(atLevel(t, 3, price - 1));
    const float fireRate = s.guns().CurrentGun()->fireRate;
    // A value that is no maximum, so a castle refilled by a refused purchase would show up as a
    // change from 55.
    s.tower().currentHp = 55;
    const float ragePeriod = s.rage->ragePeriod;
    ck::Button& b = buttonOf(s, t);
    const std::string levelText = EconomyScene::text(b, kLevelText);
    const std::string priceText = EconomyScene::text(b, kPriceText);
    // Keeps the raw stored text, not just the level, so a refused purchase that altered another
    // field of the track would also be noticed.
    const std::string storedTrack = s.store->get(std::string(trackKey(t.id)), "");

    press(s, t);

    EXPECT_EQ(trackOf(s, t).currentLevel, 3);
    EXPECT_EQ(s.store->get(std::string(trackKey(t.id)), ""), storedTrack);
    EXPECT_EQ(s.record().Coin, price - 1);
    EXPECT_FLOAT_EQ(s.guns().CurrentGun()->fireRate, fireRate);
    EXPECT_FLOAT_EQ(s.tower().currentHp, 55);
    EXPECT_FLOAT_EQ(s.rage->ragePeriod, ragePeriod);
    EXPECT_EQ(EconomyScene::text(b, kLevelText), levelText);
    EXPECT_EQ(EconomyScene::text(b, kPriceText), priceText);
    EXPECT_TRUE(s.flow.message->activeSelf());
    EXPECT_EQ(s.flow.textBox->text, "Not Enough Money!");
    EXPECT_TRUE(s.log->contains("Not Enough Money!"));
}

// Test names may hold only letters, digits and underscores. The id qualifies, while a track name
// such as "fire rate" has a space and does not.
INSTANTIATE_TEST_SUITE_P(Tracks, ExactCoins, testing::Values(kFire, kCastle, kRage),
                         [](const testing::TestParamInfo<Track>& i) {
                             return std::to_string(i.param.id);
                         });

class BoundButton : public testing::TestWithParam<Track> {};

// Each button is bound to its own track's purchase, and to it alone.
TEST_P(BoundButton, APressOfTheButtonBuysALevelOfItsTrackOnly) {
    const Track t = GetParam();
    EconomyScene s(atLevel(t, 0, 100000));
    // Fires the button's own press, so it is the scene's binding that picks the purchase, unlike
    // the press() helper above.
    buttonOf(s, t).press();
    for (const Track& other : {kFire, kCastle, kRage})
        EXPECT_EQ(trackOf(s, other).currentLevel, other.id == t.id ? 1 : 0) << other.name;
    // Exactly one level-0 price is gone, which also rules out a button bound twice to its
    // purchase.
    EXPECT_EQ(s.record().Coin, 100000 - trackPrice(t.id, 0));
}

INSTANTIATE_TEST_SUITE_P(Tracks, BoundButton, testing::Values(kFire, kCastle, kRage),
                         [](const testing::TestParamInfo<Track>& info) {
                             return std::string(info.param.id == kFireRateTrack  ? "FireRate"
                                                : info.param.id == kTowerHPTrack ? "Castle"
                                                                                 : "Rage");
                         });

// Which of the current weapon's looks (children 1..3 of its first child) are shown.
std::vector<bool> looks(const EconomyScene& s) {
    // Child 0 of the holder is not one of the looks, so the result's index 0 stands for child 1.
    const ck::Object& holder = s.guns().CurrentGun()->object().child(0);
    return {holder.child(1).activeSelf(), holder.child(2).activeSelf(),
            holder.child(3).activeSelf()};
}

struct LookCase {
    std::int32_t from;
    std::vector<bool> before, after;
    float interval;  // of the weapon in hand after the purchase, base 0.1
};

void PrintTo(const LookCase& c, std::ostream* os) {
    *os << "from level " << c.from;
}

class FireRateLooks : public testing::TestWithParam<LookCase> {};

// `fireRate` is the interval in use and `FireRate` the base it is worked out from. The base must
// stay at 0.1, or the next purchase would shorten an already shortened interval.
TEST_P(FireRateLooks, TheWeaponInHandSwapsItsLookAndShortensItsInterval) {
    const LookCase& c = GetParam();
    EconomyScene s(atLevel(kFire, c.from, 100000));
    EXPECT_EQ(looks(s), c.before);
    press(s, kFire);
    EXPECT_EQ(looks(s), c.after);
    EXPECT_FLOAT_EQ(s.guns().CurrentGun()->fireRate, c.interval);
    EXPECT_FLOAT_EQ(s.guns().CurrentGun()->FireRate, 0.1f);
}

// The interval is base - base * 0.05 * level. From 5 the purchase gives level 6, 0.1 - 0.1 * 0.3 =
// 0.07, and the second look; from 8 it gives level 9, 0.055, and the third. The rows sit on the
// two steps where the look changes.
INSTANTIATE_TEST_SUITE_P(
    Purchases, FireRateLooks,
    testing::Values(LookCase{5, {true, false, false}, {false, true, false}, 0.1f - 0.1f * 0.3f},
                    LookCase{8, {false, true, false}, {false, false, true}, 0.1f - 0.1f * 0.45f}));

// A purchase updates the weapon in hand; another weapon works out its interval when ChangeGun
// selects it, here 0.1 - 0.005 = 0.095 at level 1.
TEST(FireRatePurchase, OtherWeaponsTakeTheLevelWhenSelected) {
    EconomyScene s(atLevel(kFire, 0, 100000));
    press(s, kFire);
    constexpr int kLaser = static_cast<int>(WeaponsName::Laser);
    Weapon& laser = *s.weapons[kLaser];
    EXPECT_FLOAT_EQ(laser.fireRate, 0.1f);  // not in hand: untouched until selected
    s.guns().ChangeGun(kLaser);
    EXPECT_FLOAT_EQ(laser.fireRate, 0.1f - 0.1f * 0.05f);
}

struct RageCase {
    float base;
    std::int32_t from;
    float period;
};

void PrintTo(const RageCase& c, std::ostream* os) {
    *os << "base " << c.base << " s from level " << c.from;
}

class RageDuration : public testing::TestWithParam<RageCase> {};

TEST_P(RageDuration, IsRaisedAndClampedToTenSeconds) {
    const RageCase& c = GetParam();
    Options o = atLevel(kRage, c.from, 100000);
    o.ragePeriod = c.base;
    EconomyScene s(o);
    press(s, kRage);
    EXPECT_FLOAT_EQ(s.rage->ragePeriod, c.period);
}

// The period is base + base * 0.05 * level, held to 10 by the purchase. Base 2 gives 2.1 at level
// 1 and 3 at level 10; base 8 would give 12 at level 10 and is cut to 10.
INSTANTIATE_TEST_SUITE_P(Purchases, RageDuration,
                         testing::Values(RageCase{2, 0, 2.1f}, RageCase{2, 9, 3},
                                         RageCase{8, 9, 10}));

// The limit belongs to the purchase routine. Activation works the period out again from the base,
// 8 + 8 * 0.5 = 12, and leaves it there, so the clamped 10 lasts until the system is next
// activated.
TEST(RageDuration, TheRageSystemItselfDoesNotClampOnItsNextActivation) {
    Options o = atLevel(kRage, 9, 100000);
    o.ragePeriod = 8;
    EconomyScene s(o);
    press(s, kRage);
    ASSERT_FLOAT_EQ(s.rage->ragePeriod, 10);
    s.rage->object().deactivate();
    s.rage->object().activate();
    EXPECT_FLOAT_EQ(s.rage->ragePeriod, 12);
}

TEST(CastlePurchase, RestoresTheNewMaximumAtOnceWithoutTouchingTheBar) {
    EconomyScene s(atLevel(kCastle, 4, 100000));
    s.tower().currentHp = 37;
    s.flow.castleHealth->setFillAmount(0.37f);
    // A player's tap on the menu's castle button.
    ASSERT_EQ(s.input.tapButton("UpgradeCastle"), "");
    EXPECT_EQ(s.gm().towerUpdateInfo.currentLevel, 5);
    // Level 5 at 0.2 a level doubles the base: 100 + 100 * 1.0 = 200. The castle goes from 37
    // straight to that maximum, while the bar keeps its 0.37 because the purchase does not redraw
    // it.
    EXPECT_FLOAT_EQ(s.tower().currentHp, 100 + 100 * (0.2f * 5));
    EXPECT_FLOAT_EQ(s.flow.castleHealth->fillAmount(), 0.37f);
    // Holds the price of the next level, 5, whereas the coins below were charged the price of
    // level 4.
    EXPECT_EQ(s.tower().upGradeCost, trackPrice(kTowerHPTrack, 5));
    EXPECT_EQ(s.record().Coin, 100000 - trackPrice(kTowerHPTrack, 4));
}

// The result lies between 0 and the balance when the balance is not negative. Subtracting a
// negative price from the largest int32 would overflow, which the two kMax cases with negative
// prices cover.
TEST(CoinPayment, NeverGoesNegativeOrPastTheLimit) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(coinsAfterPaying(25, 25), 0);
    EXPECT_EQ(coinsAfterPaying(100, 25), 75);
    EXPECT_EQ(coinsAfterPaying(kMax, -195), kMax);
    EXPECT_EQ(coinsAfterPaying(kMax, std::numeric_limits<std::int32_t>::min()), kMax);
    // A price below 0 (only a damaged save or scene gives one) never pays the player, and a
    // balance already below 0 is never raised.
    EXPECT_EQ(coinsAfterPaying(10, -520), 10);
    EXPECT_EQ(coinsAfterPaying(10, 0), 10);
    // A negative balance comes back unchanged whatever the price: it is neither lowered further by
    // 20 nor raised by -20.
    EXPECT_EQ(coinsAfterPaying(-5, 20), -5);
    EXPECT_EQ(coinsAfterPaying(-5, -20), -5);
}

// Unclamped, level -1 would be priced 25 - 220 = -195 and push a full balance past the int32
// limit. Loading raises the level to 0, so the purchase costs the ordinary 25.
TEST(CoinPayment, ANegativeLevelFromADamagedSaveCannotOverflowTheBalance) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    EconomyScene s(atLevel(kFire, -1, kMax));
    EXPECT_EQ(s.gm().fireRateUpdateInfo.currentLevel, 0);  // held to the range on loading
    press(s, kFire);
    EXPECT_EQ(s.gm().fireRateUpdateInfo.currentLevel, 1);
    EXPECT_EQ(s.record().Coin, kMax - 25);
}

TEST(DamagedTrackPurchase, ACastleLevelOfMinusThreeIsBoughtFromLevelZeroAndNeverPaysThePlayer) {
    Options o = atLevel(kCastle, 0, 10);
    // Raw text put in place of the stored castle track. Level -3 on the castle's price line would
    // be 20 - 540 = -520, a payment to the player.
    o.trackTexts[kTowerHPTrack] = R"({"fieldName":"TowerHP","maxLevel":10,"currentLevel":-3})";
    EconomyScene s(o);
    ck::Button& b = buttonOf(s, kCastle);
    EXPECT_EQ(EconomyScene::text(b, kLevelText), "Lvl1");
    EXPECT_EQ(EconomyScene::text(b, kPriceText), "20");
    EXPECT_FLOAT_EQ(towerMaxHp(s.tower().baseHP, s.gm().towerUpdateInfo), s.tower().baseHP);
    press(s, kCastle);  // 10 coins do not buy a level of 20
    EXPECT_EQ(s.record().Coin, 10);
    // Loading corrects the track in memory only; after a refused purchase the damaged text is
    // still in the store.
    EXPECT_EQ(s.store->get("UpdateInfo1", ""), o.trackTexts[kTowerHPTrack]);

    s.setCoins(25);
    press(s, kCastle);
    EXPECT_EQ(s.record().Coin, 5);
    EXPECT_EQ(loadTrack(*s.store, *s.log, kTowerHPTrack).currentLevel, 1);
    // The first successful purchase writes the whole track back, and with it the corrected values.
    EXPECT_EQ(s.store->get("UpdateInfo1", ""), toJson(s.gm().towerUpdateInfo));  // repaired
}

TEST(DamagedTrackPurchase, StepsOfMinusOneTakeTheDefaultsSoHitPointsAndRageStayPositive) {
    Options o = atLevel(kCastle, 0, 1000);
    o.trackTexts[kTowerHPTrack] = R"({"currentLevel":1,"step":-1})";
    o.trackTexts[kRageTrack] = R"({"currentLevel":1,"step":-1})";
    o.trackTexts[kFireRateTrack] = R"({"maxLevel":2147483647,"currentLevel":2147483646,)"
                                   R"("step":3.4e38})";
    EconomyScene s(o);
    EXPECT_FLOAT_EQ(towerMaxHp(100, s.gm().towerUpdateInfo), 100 + 100 * 0.2f);
    EXPECT_FLOAT_EQ(s.rage->ragePeriod, 2 + 2 * 0.05f);
    const float interval = s.guns().CurrentGun()->fireRate;
    EXPECT_TRUE(std::isfinite(interval) && interval > 0) << interval;
    EXPECT_EQ(s.gm().fireRateUpdateInfo.step, 0.05f);
    // The stored level was one below the stored maximum, so equality shows that both were brought
    // down to a limit rather than kept.
    EXPECT_EQ(s.gm().fireRateUpdateInfo.currentLevel, s.gm().fireRateUpdateInfo.maxLevel);
    EXPECT_TRUE(s.log->contains(ck::LogLevel::Warning, "\"UpdateInfo0\""));
}

// Each round buys until a simulated power cut at a different write count, then reopens the file
// and compares it with the last state the store had reported as committed. Later, unacknowledged
// purchases may be lost, and the test does not check them.
TEST(PurchaseStorage, EveryAcknowledgedPurchaseSurvivesAPowerCutAtAnyMoment) {
    constexpr int kRounds = 16;
    const std::string keys[] = {"GameData", "UpdateInfo0", "UpdateInfo1", "UpdateInfo2"};
    int cutsDuringPlay = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ck::test::TempDir dir("ck-buy");
        ASSERT_FALSE(dir.path.empty());
        // Lives outside the scopes below so it outlasts the scene. Values are optional, so a key
        // that was absent when acknowledged must be absent after the reopening too.
        std::map<std::string, std::optional<std::string>> acknowledged;
        {
            // Declared outside the scene's scope so it outlives the store that writes through it,
            // and destroyed before the file is opened again for the check.
            ck::test::PowerCutVfs vfs;
            // Spreads the cuts over the run: rounds 0 to 13 give 0, 23, ... 299 writes, then the
            // remainder wraps to 22 and 45.
            vfs.cutAfterWrites(static_cast<std::uint64_t>(round) * 23 % 300);
            {
                Options o = atLevel(kCastle, 0, 1'000'000);
                o.storeFile = dir.path / "prefs.sqlite";
                EconomyScene s(o);
                // What the store holds after its last commit that reported success.
                auto acknowledge = [&] {
                    // After a failed write the map keeps the previous commit, which is the state
                    // the reopened file is held to.
                    if (!s.store->persistent() || s.store->writeError()) return;
                    for (const std::string& key : keys) acknowledged[key] = s.store->find(key);
                };
                acknowledge();
                for (int i = 0; i < 40 && !vfs.cut(); ++i) {
                    // Takes the tracks in turn. Each has ten levels to sell, so from the 31st
                    // press on purchases are refused and the rewards provide the writes.
                    press(s, i % 3 == 0 ? kFire : i % 3 == 1 ? kCastle : kRage);
                    acknowledge();
                    if (i % 4 == 3) {
                        s.setCoins(s.record().Coin + 100);  // a level's reward
                        acknowledge();
                    }
                }
                if (vfs.cut()) ++cutsDuringPlay;
                // Has to come before the scene closes; otherwise a run that escaped the cut could
                // still write its last state on shutdown.
                vfs.cutNow();
            }  // the scene and its store close with the power off
            vfs.restoreDurableFiles();
        }
        ck::Log log;
        log.setEcho(false);
        auto store = ck::KeyValueStore::openFile(dir.path / "prefs.sqlite", log);
        for (const auto& [key, text] : acknowledged) EXPECT_EQ(store->find(key), text) << key;
    }
    // Guards the test itself: more than 8 of the 16 rounds must be cut during the purchases, or
    // the comparison would prove little.
    EXPECT_GT(cutsDuringPlay, kRounds / 2);
}

// The castle track at level 2 and 5000 coins, kept in a store file in `dir`.
Options castleLevel2StoredIn(const ck::test::TempDir& dir) {
    Options o = atLevel(kCastle, 2, 5000);
    o.storeFile = dir.path / "prefs.sqlite";
    return o;
}

// A write refused with an error must undo the purchase as a whole: level, hit points, label, coins
// and stored track stay as they were.
TEST(PurchaseStorage, APurchaseTheStoreCannotCommitIsNotMade) {
    ck::test::TempDir dir("ck-buy");
    ASSERT_FALSE(dir.path.empty());
    const Options o = castleLevel2StoredIn(dir);
    EconomyScene s(o);
    s.tower().currentHp = 40;
    const std::string storedTrack = s.store->get("UpdateInfo1", "");

    // A store that takes no writes, as a full disk or a read-only file would be.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(o.storeFile.c_str(), &other), SQLITE_OK);
    // The trigger is part of the database file, so it also applies to the store's own connection,
    // where each insert into prefs then fails with an error rather than a busy lock.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER refuse BEFORE INSERT ON prefs "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    press(s, kCastle);
    sqlite3_exec(other, "DROP TRIGGER refuse", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_EQ(s.gm().towerUpdateInfo.currentLevel, 2);
    EXPECT_FLOAT_EQ(s.tower().currentHp, 40);
    EXPECT_EQ(EconomyScene::text(buttonOf(s, kCastle), kLevelText), "Lvl3");
    EXPECT_EQ(s.record().Coin, 5000);
    EXPECT_EQ(s.store->get("UpdateInfo1", ""), storedTrack);
    EXPECT_TRUE(s.store->writeError().has_value());
    EXPECT_TRUE(s.log->contains(ck::LogLevel::Warning, "not stored"));
}

// In contrast to a refused write, a locked database only delays the save: the purchase stands in
// memory and reaches the file later.
TEST(PurchaseStorage, APurchaseWhileAnotherProcessWritesIsMadeAndSavedOnceTheStoreIsFree) {
    ck::test::TempDir dir("ck-buy");
    ASSERT_FALSE(dir.path.empty());
    const Options o = castleLevel2StoredIn(dir);
    EconomyScene s(o);
    const int price = trackPrice(kCastle.id, 2);

    // Another process holding the write lock through the purchase.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(o.storeFile.c_str(), &other), SQLITE_OK);
    // Takes SQLite's write lock at once, without waiting for a first write, so the store cannot
    // commit until the rollback below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    press(s, kCastle);
    EXPECT_EQ(s.gm().towerUpdateInfo.currentLevel, 3);
    EXPECT_EQ(s.record().Coin, 5000 - price);  // the game goes on from what it wrote
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Must follow the rollback, since the lock would still block it before. Success also clears
    // the earlier write error.
    EXPECT_TRUE(s.store->flush());
    EXPECT_EQ(s.store->writeError(), std::nullopt);
    ck::Log log;
    log.setEcho(false);
    // A second store reads the file itself, so the comparison shows what was saved and not what
    // the first store holds in memory.
    auto reopened = ck::KeyValueStore::openFile(o.storeFile, log);
    EXPECT_EQ(reopened->get("UpdateInfo1", ""), s.store->get("UpdateInfo1", ""));
    EXPECT_EQ(reopened->get("GameData", ""), s.store->get("GameData", ""));
}

}  // namespace

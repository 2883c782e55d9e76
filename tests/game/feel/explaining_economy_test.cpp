// Upgrades and shop that explain: what the next level gives (and that it is what the purchase then
// gives), the level pips, a price the coins do not reach, and the shop cards' status and stats.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/castle/tower.h"
#include "game/core/game_data.h"
#include "game/feel/coin_notes.h"
#include "game/feel/shop_looks.h"
#include "game/feel/upgrade_looks.h"
#include "game/flow/game_manager.h"
#include "game/scene/game_session.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/rage_system.h"
#include "game/weapons/weapon.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "tests/game/scene/session_player.h"

namespace {

constexpr float kFrame = 1.0f / 60;

SessionOptions withCoins(std::int32_t coins, std::int32_t weaponUnlock = 0) {
    SessionOptions o = session_test::quietSession();
    GameData d;
    d.Coin = coins;
    d.WeaponUnlock = weaponUnlock;
    o.records = {{std::string(kGameDataKey), toJson(d)}};
    return o;
}

const ck::TextLabel& label(GameSession& s, const std::string& name) {
    const ck::Object* o = s.scene().findByName(name);
    EXPECT_NE(o, nullptr) << name;
    return *o->get<ck::TextLabel>();
}

const ck::Button& button(GameSession& s, const std::string& name) {
    return *s.scene().findByName(name)->get<ck::Button>();
}

// The numbers in "10.0 → 10.5 shots/s": what the track gives now, and after the next level.
float shownValue(GameSession& s, const std::string& upgrade, bool next) {
    const std::string text = label(s, upgrade + "Effect").text;
    const std::string arrow = " → ";
    const auto at = text.find(arrow);
    EXPECT_NE(at, std::string::npos) << text;
    if (at == std::string::npos) return 0;
    return std::stof(next ? text.substr(at + arrow.size()) : text.substr(0, at));
}
float shownNext(GameSession& s, const std::string& upgrade) {
    return shownValue(s, upgrade, true);
}

int litPips(GameSession& s, const std::string& upgrade) {
    int lit = 0;
    for (int i = 0; i < 10; ++i) {
        const ck::Image* pip =
            s.scene().findByName(upgrade + "Pip" + std::to_string(i))->get<ck::Image>();
        lit += pip->color == UpgradeLooks::kPipOn ? 1 : 0;
    }
    return lit;
}

TEST(UpgradeLooks, EachButtonSaysWhatTheNextLevelGivesAndThePurchaseGivesIt) {
    GameSession s(withCoins(5000));
    s.advance(kFrame);
    const float nextShots = shownNext(s, "UpgradeFireRate");
    const float nextHp = shownNext(s, "UpgradeCastle");
    const float nextRage = shownNext(s, "UpgradeRage");
    // And what it gives now is what the game has now.
    EXPECT_NEAR(1 / s.gunManager()->CurrentGun()->fireRate, shownValue(s, "UpgradeFireRate", false),
                0.051f);
    // (The castle's hit points fill to its maximum when a level starts; none has yet.)
    EXPECT_NEAR(towerMaxHp(s.tower()->baseHP, s.gameManager()->towerUpdateInfo),
                shownValue(s, "UpgradeCastle", false), 0.51f);
    EXPECT_NEAR(s.rageSystem()->ragePeriod, shownValue(s, "UpgradeRage", false), 0.051f);
    EXPECT_EQ(litPips(s, "UpgradeCastle"), s.gameManager()->towerUpdateInfo.currentLevel);
    for (const char* b : {"UpgradeFireRate", "UpgradeCastle", "UpgradeRage"}) {
        ASSERT_EQ(s.tap(b), "") << b;
        s.advance(kFrame);
    }
    // What each said is what the purchase gave (as shown, to a tenth).
    EXPECT_NEAR(1 / s.gunManager()->CurrentGun()->fireRate, nextShots, 0.051f);
    EXPECT_NEAR(s.tower()->currentHp, nextHp, 0.051f);
    EXPECT_NEAR(s.rageSystem()->ragePeriod, nextRage, 0.051f);
    EXPECT_EQ(litPips(s, "UpgradeCastle"), s.gameManager()->towerUpdateInfo.currentLevel);
    EXPECT_GT(shownNext(s, "UpgradeCastle"), nextHp);  // and the next one beyond it
}

TEST(UpgradeLooks, APriceTheCoinsDoNotReachIsMarkedAndTheButtonDimsButStillPresses) {
    GameSession s(withCoins(22));  // castle and rage cost 20, fire rate 25
    s.advance(kFrame);
    ASSERT_EQ(label(s, "UpgradeFireRatePrice").text, "25");
    EXPECT_EQ(label(s, "UpgradeFireRatePrice").color, UpgradeLooks::kShortOfCoins);
    EXPECT_EQ(button(s, "UpgradeFireRate").normalTint, UpgradeLooks::kDimmed);
    EXPECT_NE(label(s, "UpgradeCastlePrice").color, UpgradeLooks::kShortOfCoins);
    EXPECT_NE(button(s, "UpgradeCastle").normalTint, UpgradeLooks::kDimmed);
    EXPECT_TRUE(button(s, "UpgradeFireRate").interactable);
    ASSERT_EQ(s.tap("UpgradeFireRate"), "");  // the rules refuse, in their own words
    s.advance(kFrame);
    EXPECT_TRUE(session_test::shown(s, "message"));
    EXPECT_EQ(label(s, "textBox").text, "Not Enough Money!");
    ASSERT_EQ(s.tap("MessageOk"), "");
    ASSERT_EQ(s.tap("UpgradeCastle"), "");  // 2 coins left: now rage is out of reach too
    s.advance(kFrame);
    EXPECT_EQ(label(s, "UpgradeRagePrice").color, UpgradeLooks::kShortOfCoins);
}

TEST(UpgradeLooks, EffectTextsReadAsAPlayerExpects) {
    using T = UpgradeLooks::Track;
    EXPECT_EQ(UpgradeLooks::effectText(T::FireRate, 10, 10.526f, false), "10.0 → 10.5 shots/s");
    EXPECT_EQ(UpgradeLooks::effectText(T::Castle, 120, 140, false), "120 → 140 HP");
    EXPECT_EQ(UpgradeLooks::effectText(T::Rage, 3, 3.15f, false), "3.0 → 3.2 s of rage");
    EXPECT_EQ(UpgradeLooks::effectText(T::Rage, 10, 10, true), "Best: 10.0 s of rage");
    EXPECT_EQ(UpgradeLooks::effectText(T::FireRate, 20, NAN, true), "Best: 20.0 shots/s");
    EXPECT_EQ(UpgradeLooks::effectText(T::Castle, NAN, 120, false), "");
    EXPECT_EQ(UpgradeLooks::effectText(T::Castle, 100, 1e30f, false), "");
}

TEST(ShopLooks, CardsSayWhatEachItemIsWhereItStandsAndWhatAWeaponDoes) {
    GameSession s(withCoins(599, 1));  // weapon 1 unlocked, one coin short of its 600
    s.advance(kFrame);
    ASSERT_EQ(s.tap("Shop"), "");
    s.advance(kFrame);
    EXPECT_EQ(label(s, "ShopWeapon0Status").text, "Selected");
    EXPECT_EQ(label(s, "ShopWeapon1Status").text, "");  // its price says it all
    EXPECT_EQ(label(s, "ShopWeapon1Price").color, ShopLooks::kShortOfCoins);
    // The bar fills toward castle 1 next (the turn starts at the castles).
    EXPECT_EQ(label(s, "ShopWeapon2Status").text, "Locked\nbar at 0%");
    EXPECT_EQ(label(s, "ShopWeapon0Stats").text, "Damage 1\n10 shots/s\nSingle shots");
    EXPECT_EQ(label(s, "ShopWeapon1Stats").text.rfind("Damage 3\n", 0), 0u);
    EXPECT_NE(label(s, "ShopWeapon1Stats").text.find("Splash"), std::string::npos);
    EXPECT_NE(label(s, "ShopWeapon2Stats").text.find("Instant beam"), std::string::npos);
    // The weapons carry the names the result screen unlocks them by, one each.
    EXPECT_EQ(label(s, "ShopWeapon0Name").text, "Gun");
    EXPECT_EQ(label(s, "ShopWeapon1Name").text, "Rocket Launcher");
    EXPECT_EQ(label(s, "ShopWeapon2Name").text, "Tesla");
    EXPECT_EQ(label(s, "ShopWeapon3Name").text, "Twin Gun");
    ASSERT_EQ(s.tap("Wepons"), "");
    s.advance(kFrame);
    // The castles carry the names the result screen unlocks them by.
    EXPECT_EQ(label(s, "ShopCastle1Name").text, "Stone Castle");
    EXPECT_EQ(label(s, "ShopCastle2Name").text, "Iron Castle");
    EXPECT_EQ(label(s, "ShopCastle0Status").text, "Selected");
    EXPECT_EQ(label(s, "ShopCastle1Status").text, "Next unlock\nbar at 0%");
    EXPECT_EQ(label(s, "ShopCastle2Status").text, "Locked\nbar at 0%");
    for (const char* c : {"ShopCastle0Note", "ShopCastle1Note", "ShopCastle2Note"})
        EXPECT_EQ(label(s, c).text, kLooksOnlyText) << c;
}

TEST(ShopLooks, ALockedCardShowsTheBarAndWhetherItIsNext) {
    EXPECT_EQ(ShopLooks::lockedText(true, 0.07f), "Next unlock\nbar at 7%");
    EXPECT_EQ(ShopLooks::lockedText(false, 0.455f), "Locked\nbar at 46%");
    EXPECT_EQ(ShopLooks::lockedText(false, 1.3f), "Locked\nbar at 100%");
    EXPECT_EQ(ShopLooks::lockedText(true, NAN), "Next unlock\nbar at 0%");
    // Weapon 1 next, the bar at 62 %: its card says so, the others are plainly locked.
    SessionOptions o = session_test::quietSession();
    GameData d;
    d.TowerUnlock = 1;
    d.UnlockTurn = "W";
    d.unlockAmount = 0.62f;
    o.records = {{std::string(kGameDataKey), toJson(d)}};
    GameSession s(o);
    s.advance(kFrame);
    ASSERT_EQ(s.tap("Shop"), "");
    s.advance(kFrame);
    EXPECT_EQ(label(s, "ShopWeapon1Status").text, "Next unlock\nbar at 62%");
    EXPECT_EQ(label(s, "ShopWeapon2Status").text, "Locked\nbar at 62%");
    ASSERT_EQ(s.tap("Wepons"), "");
    s.advance(kFrame);
    EXPECT_EQ(label(s, "ShopCastle1Status").text, "");  // for sale: its price says it all
    EXPECT_EQ(label(s, "ShopCastle2Status").text, "Locked\nbar at 62%");
}

TEST(ShopLooks, ABoughtWeaponIsSelectedAndTheDefaultOwned) {
    GameSession s(withCoins(600, 1));
    s.advance(kFrame);
    ASSERT_EQ(s.tap("Shop"), "");
    s.advance(kFrame);
    EXPECT_NE(label(s, "ShopWeapon1Price").color, ShopLooks::kShortOfCoins);
    ASSERT_EQ(s.tap("ShopWeapon1"), "");
    s.advance(kFrame);
    EXPECT_EQ(label(s, "ShopWeapon1Status").text, "Selected");
    EXPECT_EQ(label(s, "ShopWeapon0Status").text, "Owned");
}

}  // namespace

namespace {

// The cards read the coins every frame; an unreadable saved game must not make them warn every
// frame (the rules warn on their own reads).
TEST(ShopLooks, AnUnreadableSavedGameIsNotWarnedOfEveryFrame) {
    SessionOptions o = session_test::quietSession();
    o.records = {{std::string(kGameDataKey), "not json"}};
    GameSession s(o);
    s.advance(kFrame);
    s.log().takeLines();
    ASSERT_EQ(s.tap("Shop"), "");
    for (int i = 0; i < 30; ++i) s.advance(kFrame);
    ASSERT_EQ(s.tap("ShopBack"), "");
    for (int i = 0; i < 30; ++i) s.advance(kFrame);
    std::vector<std::string> lines;
    for (ck::LogLine& l : s.log().takeLines()) lines.push_back(l.text);
    EXPECT_LE(lines.size(), 2u) << (lines.empty() ? "" : lines.front());
}

}  // namespace

namespace {

TEST(CoinNotes, ARefusedPurchaseSaysUnderTheRulesWordsHowManyCoinsItLacked) {
    GameSession s(withCoins(599, 1));  // fire rate 25, castle and rage 20, weapon 1 600
    s.advance(kFrame);
    struct Step {
        const char* button;
        const char* note;  // null: the purchase goes through and no box shows
    };
    const Step steps[] = {{"UpgradeCastle", nullptr},  // 579 left
                          {"Shop", nullptr},
                          {"ShopWeapon1", "21 more coins needed"},
                          {"ShopBack", nullptr}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        ASSERT_EQ(s.tap(step.button), "");
        s.advance(kFrame);
        EXPECT_EQ(session_test::shown(s, "message"), step.note != nullptr);
        if (!step.note) continue;
        EXPECT_EQ(label(s, "textBox").text, "Not Enough Money!");
        EXPECT_TRUE(session_test::shown(s, "MessageShortfall"));
        EXPECT_EQ(label(s, "MessageShortfall").text, step.note);
        ASSERT_EQ(s.tap("MessageOk"), "");
        s.advance(kFrame);
        EXPECT_FALSE(session_test::shown(s, "MessageShortfall"));
    }
    EXPECT_EQ(ShortfallNote::noteText(1), "1 more coin needed");
}

TEST(CoinNotes, TheUpgradesShortfallIsThePriceLessTheCoins) {
    GameSession s(withCoins(22));
    s.advance(kFrame);
    ASSERT_EQ(s.tap("UpgradeFireRate"), "");
    s.advance(kFrame);
    EXPECT_EQ(label(s, "MessageShortfall").text, "3 more coins needed");
    ASSERT_EQ(s.tap("MessageOk"), "");
    ASSERT_EQ(s.tap("UpgradeCastle"), "");  // bought: 2 left
    s.advance(kFrame);
    EXPECT_FALSE(session_test::shown(s, "message"));
    ASSERT_EQ(s.tap("UpgradeRage"), "");
    s.advance(kFrame);
    EXPECT_EQ(label(s, "MessageShortfall").text, "18 more coins needed");
}

TEST(CoinNotes, TheLevelsCoinsShowBesideTheCounterOnlyDuringALevel) {
    GameSession s(session_test::quietSession());
    s.advance(kFrame);
    EXPECT_FALSE(session_test::shown(s, "LevelCoins"));
    ASSERT_EQ(s.tap("Play"), "");
    session_test::AimingPlayer player(s);
    for (int i = 0; i < 60 * 15; ++i) {
        player.beforeFrame();
        s.advance(kFrame);
    }
    ASSERT_TRUE(session_test::shown(s, "LevelCoins"));
    const int kills = s.gameManager()->enemyKilled;
    EXPECT_GT(kills, 0);
    EXPECT_EQ(label(s, "LevelCoins").text, "+" + std::to_string(kills * 4));
    // The counter itself stays the saved coins.
    EXPECT_EQ(label(s, "coinTXT").text, "10");
}

}  // namespace

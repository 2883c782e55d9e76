// Upgrades and shop that explain: what the next level gives (and that it is what the purchase then
// gives), the level pips, a price the coins do not reach, and the shop cards' status and stats.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/castle/tower.h"
#include "game/feel/shop_looks.h"
#include "game/feel/upgrade_looks.h"
#include "game/flow/game_data.h"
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
#include "session_player.h"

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

// The number in "Next: 10.5 shots/s".
float shownNext(GameSession& s, const std::string& upgrade) {
    const std::string text = label(s, upgrade + "Effect").text;
    EXPECT_EQ(text.rfind("Next: ", 0), 0u) << text;
    return std::stof(text.substr(6));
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
    EXPECT_EQ(UpgradeLooks::effectText(T::FireRate, 10.526f, false), "Next: 10.5 shots/s");
    EXPECT_EQ(UpgradeLooks::effectText(T::Castle, 120, false), "Next: 120 HP");
    EXPECT_EQ(UpgradeLooks::effectText(T::Rage, 10, true), "Best: 10 s of rage");
    EXPECT_EQ(UpgradeLooks::effectText(T::Castle, NAN, false), "");
    EXPECT_EQ(UpgradeLooks::effectText(T::Castle, 1e30f, false), "");
}

TEST(ShopLooks, CardsSayWhatEachItemIsWhereItStandsAndWhatAWeaponDoes) {
    GameSession s(withCoins(599, 1));  // weapon 1 unlocked, one coin short of its 600
    s.advance(kFrame);
    ASSERT_EQ(s.tap("Shop"), "");
    s.advance(kFrame);
    EXPECT_EQ(label(s, "ShopWeapon0Status").text, "Selected");
    EXPECT_EQ(label(s, "ShopWeapon1Status").text, "");  // its price says it all
    EXPECT_EQ(label(s, "ShopWeapon1Price").color, ShopLooks::kShortOfCoins);
    EXPECT_EQ(label(s, "ShopWeapon2Status").text, kLockedText);
    EXPECT_EQ(label(s, "ShopWeapon0Stats").text, "Damage 1\n10 shots/s\nSingle shots");
    EXPECT_EQ(label(s, "ShopWeapon1Stats").text.rfind("Damage 3\n", 0), 0u);
    EXPECT_NE(label(s, "ShopWeapon1Stats").text.find("Splash"), std::string::npos);
    EXPECT_NE(label(s, "ShopWeapon2Stats").text.find("Beam"), std::string::npos);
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

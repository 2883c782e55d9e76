// The shop: the buttons' states from the saved record, buying and selecting weapons and castles,
// the page tabs and the preview, and damaged prices and purchased strings.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "game/castle/coin_purchase.h"
#include "game/weapons/game_play.h"
#include "platform/render/sprite_display.h"
#include "platform/ui/animation_controller.h"
#include "platform/ui/image.h"
#include "tests/game/castle/economy_scene.h"

namespace {

using economy_test::EconomyScene;
using economy_test::Options;

// Positions of a shop button's children, taken from ShopController so that the tests follow its
// layout if it changes.
constexpr std::size_t kPrice = ShopController::kPriceChild;
constexpr std::size_t kSelected = ShopController::kSelectedChild;
constexpr std::size_t kPriceExtra = ShopController::kPriceExtraChild;
constexpr std::size_t kWeaponLock = ShopController::kWeaponLockChild;
constexpr std::size_t kCastleLock = ShopController::kTowerLockChild;

// The record is copied in, so a test can still compare its own variable with the saved record
// after a tap.
Options withRecord(GameData record) {
    Options o;
    o.record = std::move(record);
    return o;
}

// Tells an item on sale from the other two states: a locked one is not interactable, and an owned
// one is interactable but shows no price. Both price children must be visible. Coins play no part,
// so an item the player cannot afford still counts as for sale.
bool forSale(const ck::Button& b) {
    return b.interactable && EconomyScene::childShown(b, kPrice) &&
           EconomyScene::childShown(b, kPriceExtra);
}

bool selected(const ck::Button& b) {
    return EconomyScene::childShown(b, kSelected);
}

const ck::Sprite& preview(const EconomyScene& s) {
    return s.shop.preview->sprite;
}

TEST(Shop, FreshRecordOwnsAndSelectsOnlyTheDefaultItems) {
    EconomyScene s;
    s.openShop();
    EXPECT_TRUE(selected(s.weaponButton(0)));
    EXPECT_TRUE(selected(s.castleButton(0)));
    // Item 0 is the default on both pages and is owned from the start, so the locked items begin
    // at 1: three weapons and two castles.
    for (int id = 1; id <= 3; ++id) {
        const ck::Button& b = s.weaponButton(id);
        EXPECT_FALSE(b.interactable) << id;
        EXPECT_FALSE(EconomyScene::childShown(b, kPrice)) << id;
        EXPECT_TRUE(EconomyScene::childShown(b, kWeaponLock)) << id;
        EXPECT_FALSE(selected(b)) << id;
    }
    for (int id = 1; id <= 2; ++id) {
        const ck::Button& b = s.castleButton(id);
        EXPECT_FALSE(b.interactable) << id;
        EXPECT_FALSE(EconomyScene::childShown(b, kPrice)) << id;
        EXPECT_TRUE(EconomyScene::childShown(b, kCastleLock)) << id;
    }
    // The weapon page is current: the preview shows the weapon in hand, the background unmirrored.
    EXPECT_EQ(preview(s), s.shopController().weaponsToShow[0]);
    EXPECT_EQ(s.shop.background->localScale(), (ck::Vec3{1, 1, 1}));
    // A locked item cannot be tapped.
    EXPECT_EQ(s.input.tapButton("ShopWeapon1"), "ShopWeapon1 is not interactable");
}

TEST(Shop, BuyingTheFirstUnlockedWeaponPaysSelectsAndArmsIt) {
    GameData r;
    // An unlock count of n opens items 1 to n, so here weapon 1 goes on sale and weapon 2 stays
    // locked.
    r.WeaponUnlock = 1;
    r.Coin = 1000;
    EconomyScene s(withRecord(r));
    s.openShop();
    ck::Button& item = s.weaponButton(1);
    ASSERT_TRUE(forSale(item));
    EXPECT_FALSE(EconomyScene::childShown(item, kWeaponLock));
    EXPECT_EQ(EconomyScene::text(item, kPrice), "600");
    EXPECT_FALSE(forSale(s.weaponButton(2)));

    ASSERT_EQ(s.input.tapButton("ShopWeapon1"), "");

    const GameData after = s.record();
    // 1000 coins less the 600 on the price label.
    EXPECT_EQ(after.Coin, 400);
    // The purchased string holds one digit per owned item: the default 0, then the 1 just bought.
    EXPECT_EQ(after.WeaponPurchased, "01");
    EXPECT_EQ(after.selectedWeapon, 1);
    // The purchase has to reach the game as well as the save: the gun index, the active gun and
    // the visible gun object must all agree with selectedWeapon.
    EXPECT_EQ(s.guns().currentGun, 1);
    EXPECT_EQ(GamePlay::Instance->activeGun.get(), s.weapons[1].get());
    EXPECT_TRUE(s.weapons[1]->object().activeSelf());
    EXPECT_FALSE(s.weapons[0]->object().activeSelf());
    EXPECT_FALSE(selected(s.weaponButton(0)));
    EXPECT_TRUE(selected(item));
    EXPECT_FALSE(EconomyScene::childShown(item, kPrice));
    EXPECT_EQ(s.flow.coinTXT->text, "400");
    EXPECT_EQ(preview(s), s.shopController().weaponsToShow[1]);

    // Owned now: a second tap selects it again and costs nothing.
    ASSERT_EQ(s.input.tapButton("ShopWeapon0"), "");
    // Going back to the default weapon first moves the selection off item 1, so the next tap has a
    // change to make.
    EXPECT_EQ(s.record().selectedWeapon, 0);
    ASSERT_EQ(s.input.tapButton("ShopWeapon1"), "");
    EXPECT_EQ(s.record().Coin, 400);
    EXPECT_EQ(s.record().WeaponPurchased, "01");
    EXPECT_EQ(s.record().selectedWeapon, 1);
}

struct CoinCase {
    std::int32_t coins;
    bool bought;
};

void PrintTo(const CoinCase& c, std::ostream* os) {
    *os << c.coins << " coins";
}

class ShopCoins : public testing::TestWithParam<CoinCase> {};

// Runs on both sides of the price of castle 1. With 300 coins the purchase leaves 0; with 299 the
// record, the castle in play and the buttons must all stay as they were, and only the message
// appears.
TEST_P(ShopCoins, ExactlyThePriceBuysAndOneLessChangesNothing) {
    const CoinCase c = GetParam();
    GameData r;
    r.TowerUnlock = 1;
    r.Coin = c.coins;
    EconomyScene s(withRecord(r));
    s.openShop();
    // The castle row is shown only on its own page, so the page is changed before a castle button
    // is tapped.
    s.shopController().ChangeShopMenu(*s.shop.castlesTab);
    // The tap itself succeeds in both cases, because the button of an unaffordable item stays
    // interactable. The coins are checked after the press.
    ASSERT_EQ(s.input.tapButton("ShopCastle1"), "");
    const GameData after = s.record();
    if (c.bought) {
        EXPECT_EQ(after.Coin, 0);
        EXPECT_EQ(after.TowerPurchased, "01");
        EXPECT_EQ(after.selectedTower, 1);
        EXPECT_EQ(s.tower().currentTower, 1);
        EXPECT_FALSE(s.flow.message->activeSelf());
    } else {
        // Comparing the whole record catches a half-done purchase, such as coins taken without the
        // castle or a selection moved without payment.
        EXPECT_EQ(after, r);
        EXPECT_EQ(s.tower().currentTower, 0);
        EXPECT_TRUE(forSale(s.castleButton(1)));
        EXPECT_TRUE(selected(s.castleButton(0)));
        EXPECT_TRUE(s.flow.message->activeSelf());
        EXPECT_EQ(s.flow.textBox->text, "Not Enough Money!");
        EXPECT_TRUE(s.log->contains("Not Enough Money!"));
    }
}

INSTANTIATE_TEST_SUITE_P(Prices, ShopCoins,
                         testing::Values(CoinCase{300, true}, CoinCase{299, false}));

TEST(Shop, APurchasedStringNamesTheBoughtCastlesInAnyOrder) {
    GameData r;
    r.TowerUnlock = 2;
    // Castle 2 was bought before castle 1, so the digits are out of order; each one is looked up
    // on its own.
    r.TowerPurchased = "021";
    // Far below the 300 coins castle 1 costs, so a tap that tried to buy an owned castle again
    // would be refused and the selection would not move.
    r.Coin = 5;
    EconomyScene s(withRecord(r));
    s.openShop();
    s.shopController().ChangeShopMenu(*s.shop.castlesTab);
    for (int id : {1, 2}) {
        const ck::Button& b = s.castleButton(id);
        EXPECT_TRUE(b.interactable) << id;
        EXPECT_FALSE(EconomyScene::childShown(b, kPrice)) << id;
        EXPECT_FALSE(EconomyScene::childShown(b, kCastleLock)) << id;
    }
    ASSERT_EQ(s.input.tapButton("ShopCastle2"), "");
    EXPECT_EQ(s.record().selectedTower, 2);
    EXPECT_EQ(s.tower().currentTower, 2);
    EXPECT_TRUE(selected(s.castleButton(2)));
    EXPECT_FALSE(selected(s.castleButton(0)));
    ASSERT_EQ(s.input.tapButton("ShopCastle1"), "");
    EXPECT_EQ(s.record().selectedTower, 1);
    EXPECT_EQ(s.record().Coin, 5);
    EXPECT_EQ(s.record().TowerPurchased, "021");
}

TEST(Shop, APickedCastleShowsTheCurrentAmmunitionColourAtOnce) {
    for (bulletType ammo : {bulletType::Red, bulletType::Blue}) {
        GameData r;
        r.TowerUnlock = 2;
        r.TowerPurchased = "012";
        EconomyScene s(withRecord(r));
        // The ammunition flips while the other castles are hidden.
        s.gm().uiManager->currentBullet =
            ammo == bulletType::Red ? bulletType::Blue : bulletType::Red;
        // The flip starts from the opposite colour and goes through the game's own switch, so it
        // ends on the wanted one. The castles hidden at that moment may still hold the old
        // colour's picture.
        s.gm().uiManager->ChangeCurrentBullet();
        ASSERT_EQ(s.gm().uiManager->currentBullet, ammo);
        s.openShop();
        s.shopController().ChangeShopMenu(*s.shop.castlesTab);
        // The default castle comes last, so it too is tested as one that was hidden and then
        // picked again.
        for (const char* name : {"ShopCastle1", "ShopCastle2", "ShopCastle0"}) {
            SCOPED_TRACE(name);
            ASSERT_EQ(s.input.tapButton(name), "");
            const Tower& tower = s.tower();
            const auto id = static_cast<std::size_t>(tower.currentTower);
            const auto& pictures = ammo == bulletType::Red ? tower.redTowers : tower.blueTowers;
            EXPECT_EQ(tower.towers[id]->get<ck::SpriteDisplay>()->sprite, pictures[id]);
        }
        EXPECT_EQ(s.record().selectedTower, 0);
    }
}

TEST(Shop, TheCurrentTabPressedAgainDoesNothing) {
    EconomyScene s;
    s.openShop();
    // Unlocked after the shop opened: only an Init would show it.
    GameData r = s.record();
    // A probe for Init: the button of weapon 1 changes only when the shop reads the record again,
    // so it tells whether a tab press refreshed anything.
    r.WeaponUnlock = 1;
    s.setRecord(r);
    auto& gunsAnimator = *s.shop.gunsTab->object().get<ck::AnimationController>();
    gunsAnimator.clearHistory();

    ASSERT_EQ(s.input.tapButton("Guns"), "");
    EXPECT_TRUE(gunsAnimator.history().empty());
    EXPECT_FALSE(forSale(s.weaponButton(1)));

    // The other tab: "Select" on the tab left, "UnSelecet" on the tab chosen, then Init.
    auto& castlesAnimator = *s.shop.castlesTab->object().get<ck::AnimationController>();
    // The button named "Wepons" is the castles tab: after this tap currentShopMenu is castlesTab
    // and the castle row is shown.
    ASSERT_EQ(s.input.tapButton("Wepons"), "");
    EXPECT_EQ(gunsAnimator.lastPlayed(), "Select");
    EXPECT_EQ(castlesAnimator.lastPlayed(), "UnSelecet");
    // The weapon button is refreshed although its page has just been left, so Init covers both
    // rows and not only the current one.
    EXPECT_TRUE(forSale(s.weaponButton(1)));
    EXPECT_EQ(s.shopController().currentShopMenu.get(), s.shop.castlesTab.get());
    EXPECT_TRUE(s.shop.castleRow->activeSelf());
    EXPECT_FALSE(s.shop.weaponRow->activeSelf());
    // The castle page: the preview shows the castle, the background is mirrored.
    EXPECT_EQ(preview(s), s.shopController().towersToShow[0]);
    EXPECT_EQ(s.shop.background->localScale(), (ck::Vec3{-1, 1, 1}));
    castlesAnimator.clearHistory();
    ASSERT_EQ(s.input.tapButton("Wepons"), "");
    EXPECT_TRUE(castlesAnimator.history().empty());
}

TEST(ShopPreview, ChangeShowerShowsTheItemOfTheCurrentPage) {
    EconomyScene s;
    s.openShop();
    // The same id picks from weaponsToShow or towersToShow depending on the current page, so id 2
    // is tried on both.
    s.shopController().ChangeShower(2);
    EXPECT_EQ(preview(s), s.shopController().weaponsToShow[2]);
    s.shopController().ChangeShopMenu(*s.shop.castlesTab);
    s.shopController().ChangeShower(2);
    EXPECT_EQ(preview(s), s.shopController().towersToShow[2]);
    // An id with no picture leaves the preview and says why.
    s.shopController().ChangeShower(7);
    // Still the picture from the valid call before; a failed lookup must not blank the preview.
    EXPECT_EQ(preview(s), s.shopController().towersToShow[2]);
    EXPECT_TRUE(s.log->contains(ck::LogLevel::Warning, "no preview picture for item 7"));
}

TEST(ShopPreview, BuyingAWeaponOnTheCastlePageShowsTheSelectedCastleAgain) {
    GameData r;
    r.WeaponUnlock = 2;
    r.selectedTower = 0;
    r.Coin = 5000;
    EconomyScene s(withRecord(r));
    // A scene whose tab animations leave both rows shown, so a weapon can be bought while the
    // castle page is current.
    s.shopController().currentShopMenu = s.shop.castlesTab;
    s.shop.castleRow->activate();
    // The shop opens after the page was set, so the opening itself already shows the castle
    // preview.
    s.openShop();
    ASSERT_EQ(preview(s), s.shopController().towersToShow[0]);
    ASSERT_EQ(s.input.tapButton("ShopWeapon2"), "");
    EXPECT_EQ(s.record().selectedWeapon, 2);
    // The preview follows the current page, not the item bought: the weapon is selected in the
    // record, yet the castle picture is back.
    EXPECT_EQ(preview(s), s.shopController().towersToShow[0]);
}

TEST(ShopPreview, BuyingACastleShowsTheBoughtCastleOnEitherPage) {
    for (bool castlePage : {true, false}) {
        GameData r;
        r.TowerUnlock = 2;
        r.Coin = 5000;
        EconomyScene s(withRecord(r));
        // In the other case the weapon page stays current, and activating the castle row by hand
        // is what makes the castle button reachable.
        if (castlePage) s.shopController().currentShopMenu = s.shop.castlesTab;
        s.shop.castleRow->activate();
        s.openShop();
        ASSERT_EQ(s.input.tapButton("ShopCastle2"), "") << castlePage;
        EXPECT_EQ(s.record().selectedTower, 2);
        // Unlike a weapon bought on the castle page, a bought castle is shown even while the
        // weapon page is current.
        EXPECT_EQ(preview(s), s.shopController().towersToShow[2]) << castlePage;
    }
}

TEST(ShopFaults, APriceThatIsNotAWholeNumberLeavesTheItemUnbound) {
    // In turn: trailing letters, no digits, a sign, a number too large for 32 bits, and a leading
    // space. None may be read as a price, not even the 600 behind the space.
    for (const char* text : {"12a", "", "-5", "99999999999", " 600"}) {
        GameData r;
        r.WeaponUnlock = 2;
        r.Coin = 5000;
        EconomyScene s(withRecord(r));
        // The label is the source of the price and is read while the shop opens, so it has to be
        // damaged before openShop.
        s.weaponButton(1).object().child(kPrice).get<ck::TextLabel>()->text = text;
        s.openShop();
        EXPECT_TRUE(s.log->contains(ck::LogLevel::Warning, "is not a whole number of coins"))
            << text;
        // Without a usable price no handler is added, so the press below has nothing to run and
        // cannot sell the weapon for a wrong amount.
        EXPECT_EQ(s.weaponButton(1).addedHandlerCount(), 0u) << text;
        s.weaponButton(1).press();
        EXPECT_EQ(s.record(), r) << text;
        // The next item is bound as usual.
        ASSERT_EQ(s.input.tapButton("ShopWeapon2"), "");
        // Weapon 2 costs 1000, so 5000 becomes 4000; one bad label does not stop the binding of
        // the items after it.
        EXPECT_EQ(s.record().Coin, 4000) << text;
    }
}

TEST(ShopFaults, PurchasedCharactersThatNameNoItemAreSkipped) {
    GameData r;
    r.WeaponUnlock = 3;
    // Read character by character: 0 and 2 name weapons, x and - are not digits, and 9 and 4 lie
    // past the last id, 3. Weapon 2 is therefore owned, while 1 and 3 are still for sale.
    r.WeaponPurchased = "0x904-2";
    r.Coin = 0;
    EconomyScene s(withRecord(r));
    s.openShop();
    EXPECT_TRUE(s.log->contains(ck::LogLevel::Warning, "WeaponPurchased"));
    EXPECT_TRUE(forSale(s.weaponButton(1)));
    EXPECT_FALSE(EconomyScene::childShown(s.weaponButton(2), kPrice));
    EXPECT_TRUE(forSale(s.weaponButton(3)));
}

TEST(ShopFaults, SavedCountsAndSelectionsOutsideTheShopAreNotIndexed) {
    GameData r;
    // A count above the number of weapons acts as all unlocked, and the negative castle count as
    // none. The two selections match no button, so they are reported and not used as indices.
    r.WeaponUnlock = 40;
    r.TowerUnlock = -3;
    r.selectedWeapon = 12;
    r.selectedTower = -1;
    EconomyScene s(withRecord(r));
    s.openShop();
    for (int id = 1; id <= 3; ++id) EXPECT_TRUE(forSale(s.weaponButton(id))) << id;
    for (int id = 1; id <= 2; ++id) EXPECT_FALSE(forSale(s.castleButton(id))) << id;
    EXPECT_TRUE(s.log->contains(ck::LogLevel::Warning, "selectedWeapon 12"));
    EXPECT_TRUE(s.log->contains(ck::LogLevel::Warning, "selectedTower -1"));
}

// Every opening binds the buttons, so the old handler must not remain. After four openings a
// pile-up would count 4 here, and one tap would run the purchase code four times.
TEST(ShopHandlers, ReopeningTheShopKeepsOneHandlerPerButton) {
    EconomyScene s;
    for (int i = 0; i < 3; ++i) {
        s.openShop();
        s.flow.shop->deactivate();
    }
    s.openShop();
    EXPECT_EQ(s.weaponButton(0).addedHandlerCount(), 1u);
    EXPECT_EQ(s.castleButton(0).addedHandlerCount(), 1u);
    EXPECT_EQ(s.weaponButton(3).addedHandlerCount(), 1u);
}

}  // namespace

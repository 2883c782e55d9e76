// The shop: page tabs and preview, the buttons' states from the saved record, buying and
// selecting weapons and castles.
#include "game/castle/shop_controller.h"

#include <cassert>
#include <charconv>
#include <optional>
#include <string>

#include "game/castle/coin_purchase.h"
#include "game/castle/tower.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/ui_manager.h"
#include "game/weapons/gun_manager.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/ui/animation_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"

namespace {

// The tab animations: the state played on the tab being left and on the tab being chosen.
constexpr const char* kLeftTabState = "Select";
constexpr const char* kChosenTabState = "UnSelecet";

constexpr ck::Vec3 kMirrored{-1, 1, 1};
constexpr ck::Vec3 kNotMirrored{1, 1, 1};

// Every access to the manager goes through here or through levels(), and the assert is the only
// check, so the shop's methods may run only while GameManager::instance is set.
GameManager& gameManager() {
    assert(GameManager::instance && "the shop runs in a scene with a game manager");
    return *GameManager::instance;
}

LevelManager& levels() {
    return *gameManager()._levelManager;
}

// Gives nullptr for a missing button and for one with too few children, so a button whose scene
// object lacks, say, a lock mark is tolerated. The children are told apart by position alone:
// reordering them in the scene changes what the k...Child constants refer to.
ck::Object* childOf(ck::Button* button, std::size_t index) {
    if (!button || index >= button->object().childCount()) return nullptr;
    return &button->object().child(index);
}

void setChild(ck::Button* button, std::size_t index, bool shown) {
    if (ck::Object* child = childOf(button, index)) child->setActivation(shown);
}

// The button of item `id` of a page: the default button for 0, else entry id - 1 of the row;
// nullptr for an id the page does not have.
ck::Button* itemButton(const ck::Ref<ck::Button>& defaultButton,
                       const std::vector<ck::Ref<ck::Button>>& row, std::int64_t id) {
    if (id == 0) return defaultButton.get();
    // Checked in 64 bits before the cast to an index. With a row of 3, ids 1 to 3 pass and id 3
    // gives row[2]; id 4 and negative ids give nullptr. The entry itself may still be an empty
    // reference, so callers test the result in every case.
    if (id < 1 || id > static_cast<std::int64_t>(row.size())) return nullptr;
    return row[static_cast<std::size_t>(id - 1)].get();
}

// A price label holds the price as plain decimal digits; anything else cannot be read.
std::optional<std::int32_t> readPrice(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // from_chars alone would accept a leading minus and would stop quietly at the first other
    // character; this loop turns away "-5" and "12a" before it runs.
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only digits get this far, so what can still fail is the size: "2147483648" does not fit 32
    // bits and counts as unreadable, while "007" reads as 7.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

// Each Ref member has to be handed over here, the button rows entry by entry; a Ref added to the
// class needs its own line.
void ShopController::remapRefs(const ck::RefRemap& r) {
    r(_gunManager);
    r(currentShopMenu);
    for (auto& b : weapons) r(b);
    for (auto& b : towers) r(b);
    r(defaultWeapon);
    r(defaultTower);
    r(menuBG);
    r(shower);
}

void ShopController::warn(const std::string& line) const {
    if (ck::Log* log = scene().system<ck::Log>()) log->warning(line);
}

// Init reads the record anew at every opening, so items unlocked since the last visit get their
// price and their buy handler now.
void ShopController::onActivate() {
    CheckCurrentShopMenu();
    Init();
}

void ShopController::showPreview(const std::vector<ck::Sprite>& pictures, std::int64_t id) {
    ck::Image* preview = shower.get();
    if (!preview) return;
    // The id is the picture index itself, with 0 for the default item: four pictures serve ids 0
    // to 3. For any other id the preview keeps its old picture.
    if (id < 0 || id >= static_cast<std::int64_t>(pictures.size())) {
        warn("the shop has no preview picture for item " + std::to_string(id));
        return;
    }
    preview->sprite = pictures[static_cast<std::size_t>(id)];
}

void ShopController::applyPage(std::string_view tabName) {
    // Any other name means the weapons page, including the empty name that CheckCurrentShopMenu
    // passes when no tab is set.
    const bool castlePage = tabName == kCastlePageTab;
    if (castlePage) {
        // The preview follows the castle or gun in play, not the saved selection; without that
        // object the old picture stays.
        Tower* tower = gameManager()._tower.get();
        if (tower) showPreview(towersToShow, tower->currentTower);
    } else if (GunManager* guns = _gunManager.get()) {
        showPreview(weaponsToShow, guns->currentGun);
    }
    // The scale is set on both pages, so going back to the weapons undoes the mirroring.
    if (ck::Object* background = menuBG.get()) {
        background->setLocalScale(castlePage ? kMirrored : kNotMirrored);
    }
}

void ShopController::CheckCurrentShopMenu() {
    ck::Image* tab = currentShopMenu.get();
    applyPage(tab ? std::string_view(tab->object().name()) : std::string_view());
}

void ShopController::ChangeShopMenu(ck::Image& target) {
    ck::Image* current = currentShopMenu.get();
    if (&target == current) return;
    if (current) {
        if (auto* animator = current->object().get<ck::AnimationController>()) {
            animator->play(kLeftTabState);
        }
    }
    if (auto* animator = target.object().get<ck::AnimationController>()) {
        animator->play(kChosenTabState);
    }
    Init();
    // Takes the name from the pressed tab because currentShopMenu still refers to the old one
    // until the next statement.
    applyPage(target.object().name());
    currentShopMenu = ck::ref(target);
}

// Changes the preview only: nothing is saved or selected. With no current tab the id is looked up
// among the weapons.
void ShopController::ChangeShower(int id) {
    ck::Image* tab = currentShopMenu.get();
    const bool castlePage = tab && tab->object().name() == kCastlePageTab;
    showPreview(castlePage ? towersToShow : weaponsToShow, id);
}

// Rebuilds the buttons from the saved record, and the order of its steps matters. Unlocking shows
// the price on every unlocked item, bought ones included; markBought then hides it on those, and
// bindRow reads what is left to choose between buying and selecting. With WeaponUnlock 3 and
// WeaponPurchased "02", items 1 to 3 get a price, item 2 loses it again, so 1 and 3 buy and 2
// selects.
void ShopController::Init() {
    const GameData data = levels().GetGameData();

    // Selection marks: the selected castle's, then the selected weapon's.
    if (ck::Button* b = itemButton(defaultTower, towers, data.selectedTower)) {
        // Init only switches marks on. Taking the mark off the previous item is the work of
        // ChangeGun and ChangeTower.
        setChild(b, kSelectedChild, true);
    } else {
        warn("the saved selectedTower " + std::to_string(data.selectedTower) +
             " is not a castle of the shop; no castle is marked");
    }
    if (ck::Button* b = itemButton(defaultWeapon, weapons, data.selectedWeapon)) {
        setChild(b, kSelectedChild, true);
    } else {
        warn("the saved selectedWeapon " + std::to_string(data.selectedWeapon) +
             " is not a weapon of the shop; no weapon is marked");
    }

    // Unlocked items: for sale until the purchased strings say otherwise.
    auto unlock = [&](std::vector<ck::Ref<ck::Button>>& row, std::int32_t count,
                      std::size_t lockChild, const char* field) {
        if (count > static_cast<std::int64_t>(row.size())) {
            warn("the saved " + std::string(field) + " " + std::to_string(count) +
                 " is more than the shop's " + std::to_string(row.size()) + " items");
        }
        // Stops at the end of the row when the count is larger, and does nothing for a count of 0
        // or below.
        for (std::int64_t i = 0; i < count && i < static_cast<std::int64_t>(row.size()); ++i) {
            ck::Button* b = row[static_cast<std::size_t>(i)].get();
            if (!b) continue;
            b->interactable = true;
            setChild(b, kPriceChild, true);
            setChild(b, kPriceExtraChild, true);
            setChild(b, lockChild, false);
        }
    };
    unlock(weapons, data.WeaponUnlock, kWeaponLockChild, "WeaponUnlock");
    unlock(towers, data.TowerUnlock, kTowerLockChild, "TowerUnlock");

    // Bought items: one digit per item after the leading "0", which stands for the default item.
    auto markBought = [&](std::vector<ck::Ref<ck::Button>>& row, const std::string& purchased,
                          const char* field) {
        // Position 0 is skipped unread. For "013" the loop sees '1' and '3' and hides the prices
        // of row[0] and row[2]. An empty string marks nothing, and a repeated digit changes
        // nothing more.
        for (std::size_t k = 1; k < purchased.size(); ++k) {
            const char c = purchased[k];
            const int id = c - '0';
            // A '0' after the first position is refused too, since id - 1 would then be a negative
            // index.
            if (c < '1' || c > '9' || id > static_cast<int>(row.size())) {
                warn("the saved " + std::string(field) + " \"" + purchased +
                     "\" names no item at " + "character " + std::to_string(k) + "; it is skipped");
                continue;
            }
            ck::Button* b = row[static_cast<std::size_t>(id - 1)].get();
            setChild(b, kPriceChild, false);
            setChild(b, kPriceExtraChild, false);
        }
    };
    markBought(weapons, data.WeaponPurchased, "WeaponPurchased");
    markBought(towers, data.TowerPurchased, "TowerPurchased");

    // Press handlers: made afresh by every Init; the ones the scene bound stay.
    const ck::Ref<ShopController> self = ck::ref(*this);
    // The handlers hold a Ref to the shop and test it at each press, so a press that finds no shop
    // behind it does nothing.
    auto bindRow = [&](ck::Ref<ck::Button>& defaultButton, std::vector<ck::Ref<ck::Button>>& row,
                       void (ShopController::*buy)(std::int32_t, int),
                       void (ShopController::*select)(int)) {
        if (ck::Button* b = defaultButton.get()) {
            // Without this, each Init would add one more handler, and after two of them a single
            // press would run its action twice.
            b->removeAddedHandlers();
            b->addPressHandler([self, select] {
                if (ShopController* shop = self.get()) (shop->*select)(0);
            });
        }
        for (std::size_t j = 0; j < row.size(); ++j) {
            ck::Button* b = row[j].get();
            if (!b) continue;
            b->removeAddedHandlers();
            const int id = static_cast<int>(j) + 1;
            // Id 10 would be appended as "10", which markBought would read as item 1 followed by a
            // character that names no item.
            if (id > kMaxShopItems) {
                warn("shop item " + std::to_string(id) +
                     " cannot be recorded as bought (ids run to 9); its button is left unbound");
                continue;
            }
            ck::Object* price = childOf(b, kPriceChild);
            if (price && price->activeInHierarchy()) {
                const ck::TextLabel* label = price->get<ck::TextLabel>();
                const std::optional<std::int32_t> cost =
                    label ? readPrice(label->text) : std::nullopt;
                if (!cost) {
                    warn("the price of shop item " + std::to_string(id) + " (\"" +
                         (label ? label->text : std::string()) +
                         "\") is not a whole number of coins; its button is left unbound");
                    continue;
                }
                // The price is copied into the handler here; a label changed later counts only
                // after the next Init.
                b->addPressHandler([self, buy, c = *cost, id] {
                    if (ShopController* shop = self.get()) (shop->*buy)(c, id);
                });
            } else {
                b->addPressHandler([self, select, id] {
                    if (ShopController* shop = self.get()) (shop->*select)(id);
                });
            }
        }
    };
    bindRow(defaultWeapon, weapons, &ShopController::BuyGun, &ShopController::ChangeGun);
    bindRow(defaultTower, towers, &ShopController::BuyTower, &ShopController::ChangeTower);
}

// Clears the mark on the default item and the whole row before setting the new one, so one weapon
// is marked at most and choosing the same one again is harmless.
void ShopController::ChangeGun(int gunId) {
    GameData data = levels().GetGameData();
    setChild(defaultWeapon.get(), kSelectedChild, false);
    for (auto& b : weapons) setChild(b.get(), kSelectedChild, false);
    setChild(itemButton(defaultWeapon, weapons, gunId), kSelectedChild, true);
    showPreview(weaponsToShow, gunId);
    data.selectedWeapon = gunId;
    levels().SetGameData(data);
    // The choice is already saved at this point; without a gun manager only the change in hand is
    // left out.
    if (GunManager* guns = _gunManager.get()) guns->ChangeGun(gunId);
}

// The castle counterpart of ChangeGun; the castle comes from the game manager, not from a
// reference of the shop's own.
void ShopController::ChangeTower(int towerId) {
    GameData data = levels().GetGameData();
    setChild(defaultTower.get(), kSelectedChild, false);
    for (auto& b : towers) setChild(b.get(), kSelectedChild, false);
    setChild(itemButton(defaultTower, towers, towerId), kSelectedChild, true);
    showPreview(towersToShow, towerId);
    data.selectedTower = towerId;
    levels().SetGameData(data);
    if (Tower* tower = gameManager()._tower.get()) tower->ChangeSkin(towerId);
}

// Does not check whether the item is already owned: it relies on Init binding it only to buttons
// that show a price.
void ShopController::BuyGun(std::int32_t cost, int gunId) {
    GameManager& game = gameManager();
    GameData data = levels().GetGameData();
    // Tested against the balance at the time of the press. Exactly enough is enough: 100 coins at
    // a price of 100 leave 0.
    if (!canAfford(data.Coin, cost)) {
        refuseForMoney(game);
        return;
    }
    ck::Button* b = itemButton(defaultWeapon, weapons, gunId);
    setChild(b, kPriceChild, false);
    setChild(b, kPriceExtraChild, false);
    data.Coin = coinsAfterPaying(data.Coin, cost);
    data.WeaponPurchased += std::to_string(gunId);
    // Must come before ChangeGun, which reads the record again and writes it back with the new
    // selection. Saved afterwards, this copy would put the old selectedWeapon back.
    levels().SetGameData(data);
    ChangeGun(gunId);
    if (UIManager* ui = game.uiManager.get()) ui->UpdateUI();
    // ChangeGun has just put a weapon in the preview; this returns it to the current page's own
    // item, which matters when the castle page is open.
    CheckCurrentShopMenu();
    // With the purchase on record, Init now binds this button to selecting; otherwise its old
    // handler would charge for the item again.
    Init();
    announcePurchase(game);
}

void ShopController::BuyTower(std::int32_t cost, int towerId) {
    GameManager& game = gameManager();
    GameData data = levels().GetGameData();
    if (!canAfford(data.Coin, cost)) {
        refuseForMoney(game);
        return;
    }
    ck::Button* b = itemButton(defaultTower, towers, towerId);
    setChild(b, kPriceChild, false);
    setChild(b, kPriceExtraChild, false);
    data.Coin = coinsAfterPaying(data.Coin, cost);
    data.TowerPurchased += std::to_string(towerId);
    // Saved before ChangeTower for the same reason as in BuyGun: that method loads and stores the
    // record itself.
    levels().SetGameData(data);
    // The preview keeps the bought castle's picture that ChangeTower shows, on either page.
    ChangeTower(towerId);
    if (UIManager* ui = game.uiManager.get()) ui->UpdateUI();
    // Turns the bought castle's button from buying to selecting. It leaves the preview alone,
    // since Init touches only the buttons.
    Init();
    announcePurchase(game);
}

// ShopController: the shop screen, with a weapons page and a castles page.
//
// Each page is a row of item buttons: the default item (id 0, owned from the start) and the shop
// items 1, 2, ... that the result screen unlocks one by one. Pressing an unlocked item that is not
// bought yet buys it; pressing an owned one selects it. The selection is saved and applied at once
// to the weapon in hand or to the castle's skin; a preview shows the picture of the selected or
// pressed item. Everything that outlives the screen is in the saved record (selectedWeapon,
// selectedTower, WeaponUnlock, TowerUnlock, WeaponPurchased, TowerPurchased, Coin); the buttons
// carry the rest:
//
//   child  meaning                                shown when
//   1      price label (the price as digits)      unlocked and not bought
//   2      selection mark                         the item is the selected one
//   3      second part of the price display       together with child 1
//   4 / 5  lock mark (castle / weapon buttons)    not yet unlocked
//
// Whether child 1 is shown decides what a press does: shown means buy, hidden means select. The
// purchased strings hold "0" followed by one digit per bought item, so item ids run from 1 to 9.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/picture/sprite.h"

namespace ck {
class Button;
class Image;
class Object;
}  // namespace ck

class GunManager;

class ShopController : public ck::Cloneable<ShopController> {
public:
    // The tab whose name makes the castles the current page.
    static constexpr std::string_view kCastlePageTab = "Wepons";
    // Ids that the purchased strings can record: one decimal digit each.
    static constexpr int kMaxShopItems = 9;
    // Children of an item button.
    static constexpr std::size_t kPriceChild = 1;
    static constexpr std::size_t kSelectedChild = 2;
    static constexpr std::size_t kPriceExtraChild = 3;
    static constexpr std::size_t kTowerLockChild = 4;
    static constexpr std::size_t kWeaponLockChild = 5;

    ck::Ref<GunManager> _gunManager;
    // The tab image of the page last chosen; its object's name tells the page.
    ck::Ref<ck::Image> currentShopMenu;
    // Item buttons of shop weapons / castles 1, 2, ...: entry i is id i + 1.
    std::vector<ck::Ref<ck::Button>> weapons;
    std::vector<ck::Ref<ck::Button>> towers;
    ck::Ref<ck::Button> defaultWeapon;
    ck::Ref<ck::Button> defaultTower;
    // The menu background, mirrored horizontally on the castle page.
    ck::Ref<ck::Object> menuBG;
    // The preview and its pictures, indexed by id (entry 0 for the default item).
    ck::Ref<ck::Image> shower;
    std::vector<ck::Sprite> weaponsToShow;
    std::vector<ck::Sprite> towersToShow;

    // A page tab was pressed; `target` is that tab's image. The current tab does nothing.
    void ChangeShopMenu(ck::Image& target);
    // Shows the picture of item `id` of the current page.
    void ChangeShower(int id);

    void onActivate() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    void Init();
    void ChangeGun(int gunId);
    void ChangeTower(int towerId);
    void BuyGun(std::int32_t cost, int gunId);
    void BuyTower(std::int32_t cost, int towerId);
    void CheckCurrentShopMenu();

    // The page rule for a tab named `tabName`: the preview and the background's mirroring.
    void applyPage(std::string_view tabName);
    void showPreview(const std::vector<ck::Sprite>& pictures, std::int64_t id);
    void warn(const std::string& line) const;
};

// Builder of the shop screen's contents inside the shop panel (built by the flow builders with its
// ShopBack button), and the item pictures the shop and the result screen share.
//
// Layout inside the shop panel (names are the scene contract's where it has one):
//   shop                     ShopController (and the panel's own picture)
//     ShopBack               (flow builders)
//     ShopBG                 menuBG: mirrored on the castle page; takes no taps
//     ShopPreview            shower
//     Guns                   tab of the weapon page: Image, Button, AnimationController
//     Wepons                 tab of the castle page: the same
//     ShopWeapons            the weapon page's row, shown while the Guns tab is current
//       ShopWeapon0..3       item buttons, id order (0 the default weapon)
//     ShopCastles            the castle page's row, shown while the Wepons tab is current
//       ShopCastle0..2       item buttons (0 the default castle)
// Item button children, by number:
//   0 <name>Icon             the item's picture
//   1 <name>Price            price label, plain digits (default buttons: <name>NoPrice, no label)
//   2 <name>Selected         selection mark
//   3 <name>Coin             coin icon, the price's second element
//   4 <name>Name / <name>Lock  weapons: the weapon's name; castles: the lock mark
//   5 <name>Lock / <name>Name  weapons: the lock mark; castles: the castle's name
//   6 <name>Status           "Selected", "Owned" or how a locked item unlocks (ShopLooks)
//   7 <name>Stats            weapons only: damage, shots a second and what is special
// Shop items start locked (price hidden, lock shown, not interactable): the shop unlocks buttons
// but never locks one. The Guns tab is current when the screen first opens.
//
// Tab animations: ShopController plays "UnSelecet" on the tab being chosen and "Select" on the tab
// being left. Here "UnSelecet" shows the tab's own page (and hides the other) and lights the tab;
// "Select" dims it. The shop runs Init after the animations, so the page it binds is the shown one.
#pragma once

#include <string>
#include <vector>

#include "game/scene/economy_values.h"
#include "platform/core/ref.h"
#include "platform/picture/texture.h"

namespace ck {
class Button;
class Image;
class Object;
class Scene;
}  // namespace ck

class GunManager;
class ShopController;

struct ShopObjects {
    ck::Ref<ShopController> shop;
    ck::Ref<ck::Image> gunsTab;     // "Guns"
    ck::Ref<ck::Image> castlesTab;  // "Wepons"
    ck::Ref<ck::Object> weaponRow, castleRow;
    // Item buttons by id, the default item's first.
    std::vector<ck::Ref<ck::Button>> weaponButtons;
    std::vector<ck::Ref<ck::Button>> castleButtons;
    ck::Ref<ck::Image> preview;
    ck::Ref<ck::Object> background;
};

// What a weapon card says of weapon `id` besides its shots a second (kept live by ShopLooks).
struct WeaponCard {
    float damage = 0;
    std::string special;
};

// The picture of weapon `id` (its icon in the weapon table) and of castle `id` (0..2).
ck::TexturePtr shopWeaponPicture(int id);
ck::TexturePtr shopCastlePicture(int id);

// Fills `shopPanel` and puts the ShopController on it, wired to `gunManager`. Build it while the
// panel is inactive: the shop reads the saved record and the castle when it is activated.
// `weaponCards` by weapon id; a weapon without one has no stats on its card.
ShopObjects buildShopContents(ck::Scene& scene, ck::Object& shopPanel,
                              ck::Ref<GunManager> gunManager, const EconomyValues& values = {},
                              const std::vector<WeaponCard>& weaponCards = {});

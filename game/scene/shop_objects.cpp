// The shop screen's contents: background, preview, page tabs and the two rows of item buttons.
#include "game/scene/shop_objects.h"

#include <iterator>
#include <string>

#include "game/castle/shop_controller.h"
#include "game/castle/unlock_progress.h"
#include "game/feel/shop_looks.h"
#include "game/scene/economy_ui.h"
#include "game/scene/screen_layout.h"
#include "game/scene/weapon_table.h"
#include "game/weapons/gun_manager.h"
#include "platform/picture/paint.h"
#include "platform/ui/animation_controller.h"

namespace {

using economy_ui::button;
using economy_ui::column;
using economy_ui::label;
using economy_ui::object;
using economy_ui::picture;

constexpr ck::Color kTabLit{1, 1, 1, 1};
constexpr ck::Color kTabDim{0.55f, 0.55f, 0.6f, 1};
constexpr ck::Color kItemFace{0.2f, 0.24f, 0.34f, 1};
constexpr ck::Color kItemBorder{0.55f, 0.6f, 0.75f, 1};
constexpr ck::Color kTabFace{0.3f, 0.4f, 0.6f, 1};
constexpr ck::Color kCastleColour{0.75f, 0.7f, 0.6f, 1};
constexpr ck::Color kMarkColour{0.3f, 0.95f, 0.4f, 1};
constexpr ck::Color kLockColour{0.85f, 0.85f, 0.9f, 1};

constexpr ck::Vec2 kItemSize{250, 500};
// In landscape the preview sits left of the centre and the tabs and the rows of items right of it.
constexpr float kLandscapeColumn = 440;
// Step between the centres of neighbouring buttons. With 240 wide buttons it leaves a gap of 20,
// and four of them span 3 * 260 + 240 = 1020, just inside the 1040 wide row.
constexpr float kItemSpacing = 260;

// The castles by the names the result screen gives them when they unlock.
const char* const kCastleNames[] = {"Keep", "Stone Castle", "Iron Castle"};

// The pictures every item button shares, painted once per shop.
struct ItemLooks {
    // Painted at half of kItemSize on both sides, so the button stretches it evenly.
    ck::TexturePtr face =
        ck::paint::roundedRect("ShopItemFace", 120, 160, 18, kItemFace, kItemBorder, 4);
    ck::TexturePtr mark = ck::paint::icon(ck::paint::Icon::Check, 64, kMarkColour);
    ck::TexturePtr coin = ck::paint::icon(ck::paint::Icon::Coin, 64);
    ck::TexturePtr lock = ck::paint::icon(ck::paint::Icon::Lock, 128, kLockColour);
};

// What tells one button from another. An id of 0 marks the default item, whose price stays 0 and
// is never shown; higher ids are for sale.
struct Item {
    std::string name;
    ck::TexturePtr picture;
    bool weapon = false;
    int id = 0;
    std::int32_t price = 0;
};

// The label of an item's name, 36 high, on one line or two under its picture.
ck::TextLabel& itemName(ck::Scene& scene, const std::string& name, ck::Object& card,
                        const std::string& text) {
    ck::TextLabel& l = label(scene, name + "Name", card,
                             ck::UiRect({0.5f, 0}, {0, 172}, {240, 90}, {0.5f, 0}), text, 36);
    l.alignment = ck::TextAlign::Top;
    l.bold = true;
    return l;
}

// An item button with the children the shop relies on, in their numbered order.
ck::Button& itemButton(ck::Scene& scene, const ItemLooks& looks, const Item& item, ck::Object& row,
                       float x, ShopLooks& explain, const WeaponCard* stats) {
    const bool shopItem = item.id > 0;
    const std::string& name = item.name;
    ck::Button& b =
        button(scene, name, row, ck::UiRect({0.5f, 0.5f}, {x, 0}, kItemSize), looks.face);
    ck::Object& o = b.object();
    picture(scene, name + "Icon", o, ck::UiRect({0.5f, 0}, {0, 16}, {150, 150}, {0.5f, 0}),
            item.picture)
        .preserveAspect = true;
    ShopLooks::Card card;
    if (shopItem) {
        ck::TextLabel& price =
            label(scene, name + "Price", o, ck::UiRect({0.5f, 1}, {30, -16}, {150, 56}, {0.5f, 1}),
                  std::to_string(item.price), 44, false);
        card.priceShown = price.object().ref();
        card.price = ck::ref(price);
    } else {
        scene.createObject(name + "NoPrice", &o, false);
    }
    card.selectedMark = picture(scene, name + "Selected", o,
                                ck::UiRect({1, 0}, {-10, 10}, {60, 60}, {1, 0}), looks.mark, false)
                            .object()
                            .ref();
    picture(scene, name + "Coin", o, ck::UiRect({0, 1}, {20, -19}, {50, 50}, {0, 1}), looks.coin,
            false);
    if (item.weapon)
        itemName(scene, name, o, std::string(kWeaponNames[item.id % std::size(kWeaponNames)]));
    // Over the item's picture, clear of its name below.
    card.lock = picture(scene, name + "Lock", o, ck::UiRect({0.5f, 0}, {0, 91}, {110, 110}),
                        looks.lock, shopItem)
                    .object()
                    .ref();
    if (!item.weapon) {
        itemName(scene, name, o, kCastleNames[item.id % 3]);
        card.castleId = item.id;
        // Where a weapon card tells what the weapon does: a castle does nothing for the game.
        ck::TextLabel& note = label(scene, name + "Note", o,
                                    ck::UiRect({0.5f, 0}, {0, 262}, {220, 130}, {0.5f, 0}),
                                    std::string(kLooksOnlyText), 36);
        note.alignment = ck::TextAlign::Top;
        note.color = {0.85f, 0.9f, 0.8f, 1};
    }
    // Where the price shows while the item is for sale: what it is, or how it unlocks.
    card.status = ck::ref(label(scene, name + "Status", o,
                                ck::UiRect({0.5f, 1}, {0, -12}, {240, 90}, {0.5f, 1}), "", 36));
    card.status->color = {0.85f, 0.9f, 1, 1};
    if (stats) {
        ck::TextLabel& line = label(scene, name + "Stats", o,
                                    ck::UiRect({0.5f, 0}, {0, 262}, {240, 130}, {0.5f, 0}), "", 36);
        line.alignment = ck::TextAlign::Top;
        line.wrap = false;
        line.color = {0.85f, 0.9f, 0.8f, 1};
        card.weaponId = item.id;
        card.damage = stats->damage;
        card.special = stats->special;
        card.stats = ck::ref(line);
    }
    explain.cards.push_back(std::move(card));
    b.interactable = !shopItem;
    // Greyed while locked, not see-through: the field behind the shop showed through the face.
    b.disabledTint = {0.7f, 0.7f, 0.7f, 1};
    return b;
}

// A page tab. "UnSelecet" (the tab chosen) shows its page and hides the other one; "Select" (the
// tab left) only dims it.
// `offsetX` is from the screen's centre, so the two tabs stay side by side in a wide window.
ck::Image& tab(ck::Scene& scene, const std::string& name, ck::Object& parent, float offsetX,
               const std::string& caption, ck::Object& page, ck::Object& otherPage, bool current) {
    ck::Button& b = button(scene, name, parent,
                           ck::UiRect({0.5f, 1150 / economy_ui::kReferenceHeight}, {offsetX, 0},
                                      {420, 140}, {0.5f, 0}),
                           ck::paint::roundedRect(name + "Face", 128, 64, 24, kTabFace));
    placeInLandscape(b.object(), ck::UiRect({0.5f, 0}, {kLandscapeColumn + offsetX, 300},
                                            {420, 140}, {0.5f, 0}));
    label(scene, name + "Caption", b.object(), ck::UiRect().stretch(), caption, 56).bold = true;
    ck::Image& image = *b.object().get<ck::Image>();
    image.sprite.border = 24;  // the corners keep their shape on the wide tab
    image.color = current ? kTabLit : kTabDim;
    auto& animator = b.object().add<ck::AnimationController>();
    animator.addState({"UnSelecet",
                       {{page.ref(), true}, {otherPage.ref(), false}},
                       [](ck::AnimationController& a) {
                           if (auto* i = a.object().get<ck::Image>()) i->color = kTabLit;
                       }});
    animator.addState({"Select", {}, [](ck::AnimationController& a) {
                           if (auto* i = a.object().get<ck::Image>()) i->color = kTabDim;
                       }});
    return image;
}

}  // namespace

ck::TexturePtr shopWeaponPicture(int id) {
    // An id with no weapon shows the first weapon's picture.
    const WeaponRow* weapon = weaponRow(id);
    if (!weapon) weapon = weaponRow(0);
    return ck::paint::icon(weapon->icon, 128, {0.9f, 0.85f, 0.7f, 1});
}

ck::TexturePtr shopCastlePicture(int id) {
    // The shape repeats after three castles, but the texture name keeps the full id: id 3 would be
    // "ShopCastle3" with shape 0.
    return ck::paint::castle("ShopCastle" + std::to_string(id), 192, 144, kCastleColour, id % 3);
}

ShopObjects buildShopContents(ck::Scene& scene, ck::Object& shopPanel,
                              ck::Ref<GunManager> gunManager, const EconomyValues& values,
                              const std::vector<WeaponCard>& weaponCards) {
    ShopObjects out;
    ShopLooks& explain = shopPanel.add<ShopLooks>();
    explain.shop = shopPanel.ref();
    // Behind the preview only, so it never covers the back button drawn before it.
    ck::Image& background = picture(
        scene, "ShopBG", shopPanel, column(320, {1000, 780}),
        ck::paint::gradient("ShopBG", 64, 64, {0.25f, 0.3f, 0.5f, 1}, {0.1f, 0.1f, 0.2f, 1}));
    out.background = background.object().ref();
    // Below the back button, which it would cover.
    placeInLandscape(background.object(),
                     ck::UiRect({0.5f, 0}, {-480, 330}, {760, 700}, {0.5f, 0}));
    ck::Image& preview = picture(scene, "ShopPreview", shopPanel, column(380, {620, 620}), nullptr);
    placeInLandscape(preview.object(), ck::UiRect({0.5f, 0}, {-480, 380}, {600, 600}, {0.5f, 0}));
    preview.preserveAspect = true;  // castles are wider than tall
    out.preview = ck::ref(preview);

    const ck::UiRect rowRect = column(1320, {1040, 500});
    ck::Object& weaponRow = object(scene, "ShopWeapons", shopPanel, rowRect, true);
    ck::Object& castleRow = object(scene, "ShopCastles", shopPanel, rowRect, false);
    for (ck::Object* row : {&weaponRow, &castleRow})
        placeInLandscape(*row,
                         ck::UiRect({0.5f, 0}, {kLandscapeColumn, 460}, {1040, 500}, {0.5f, 0}));
    out.weaponRow = weaponRow.ref();
    out.castleRow = castleRow.ref();

    out.gunsTab =
        ck::ref(tab(scene, "Guns", shopPanel, -216, "Weapons", weaponRow, castleRow, true));
    out.castlesTab =
        ck::ref(tab(scene, "Wepons", shopPanel, 216, "Castles", castleRow, weaponRow, false));

    const int weaponCount = static_cast<int>(values.weaponPrices.size()) + 1;
    const int castleCount = static_cast<int>(values.castlePrices.size()) + 1;
    auto rowX = [](int i, int count) {
        return (static_cast<float>(i) - static_cast<float>(count - 1) / 2) * kItemSpacing;
    };
    const ItemLooks looks;
    std::vector<ck::TexturePtr> weaponPictures, castlePictures;
    for (int id = 0; id < weaponCount; ++id) {
        weaponPictures.push_back(shopWeaponPicture(id));
        const Item item{"ShopWeapon" + std::to_string(id), weaponPictures.back(), true, id,
                        id > 0 ? values.weaponPrices[static_cast<std::size_t>(id - 1)] : 0};
        out.weaponButtons.push_back(
            ck::ref(itemButton(scene, looks, item, weaponRow, rowX(id, weaponCount), explain,
                               static_cast<std::size_t>(id) < weaponCards.size()
                                   ? &weaponCards[static_cast<std::size_t>(id)]
                                   : nullptr)));
    }
    for (int id = 0; id < castleCount; ++id) {
        castlePictures.push_back(shopCastlePicture(id));
        const Item item{"ShopCastle" + std::to_string(id), castlePictures.back(), false, id,
                        id > 0 ? values.castlePrices[static_cast<std::size_t>(id - 1)] : 0};
        out.castleButtons.push_back(ck::ref(
            itemButton(scene, looks, item, castleRow, rowX(id, castleCount), explain, nullptr)));
    }
    preview.sprite = ck::Sprite(weaponPictures.front());

    ShopController& shop = shopPanel.add<ShopController>();
    shop._gunManager = std::move(gunManager);
    shop.currentShopMenu = out.gunsTab;
    shop.defaultWeapon = out.weaponButtons.front();
    shop.defaultTower = out.castleButtons.front();
    shop.weapons.assign(out.weaponButtons.begin() + 1, out.weaponButtons.end());
    shop.towers.assign(out.castleButtons.begin() + 1, out.castleButtons.end());
    shop.menuBG = out.background;
    shop.shower = out.preview;
    for (const ck::TexturePtr& p : weaponPictures) shop.weaponsToShow.emplace_back(p);
    for (const ck::TexturePtr& p : castlePictures) shop.towersToShow.emplace_back(p);
    out.shop = ck::ref(shop);

    // Each tab passes its own image, as the shop expects.
    for (const ck::Ref<ck::Image>& t : {out.gunsTab, out.castlesTab}) {
        t->object().get<ck::Button>()->bindPress([s = out.shop, t] {
            ShopController* controller = s.get();
            ck::Image* image = t.get();
            if (controller && image) controller->ChangeShopMenu(*image);
        });
    }
    return out;
}

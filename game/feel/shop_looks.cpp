// Shop cards that explain: status, price against the coins, weapon stats.
#include "game/feel/shop_looks.h"

#include <algorithm>
#include <cmath>

#include "game/castle/unlock_progress.h"
#include "game/core/game_data.h"
#include "game/feel/cue_support.h"
#include "game/flow/game_manager.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/weapon.h"
#include "platform/core/object.h"
#include "platform/ui/text_label.h"

// Always three lines, separated by line breaks, with both numbers formatted by tenthsText.
std::string ShopLooks::statsText(float damage, float shotsPerSecond, const std::string& special) {
    return "Damage " + tenthsText(damage) + "\n" + tenthsText(shotsPerSecond) + " shots/s\n" +
           special;
}

std::string ShopLooks::lockedText(bool next, float amount) {
    // The finite test comes first because clamp lets NaN through, and rounding NaN to a whole
    // number has no defined result. An amount of 0.07 reads "bar at 7%"; 1.3 is held to 100%.
    const float percent = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) * 100 : 0;
    return std::string(next ? kNextUnlockText : kLockedText) + "\nbar at " +
           std::to_string(static_cast<int>(std::lround(percent))) + "%";
}

void ShopLooks::onFrame() {
    // While the shop is hidden nothing is read or written; the cards are brought up to date on the
    // first frame it shows.
    if (!shownNow(shop.get())) return;
    const GameManager* gm = GameManager::instance;
    const GameData record = savedGameQuietly(scene());
    const std::int32_t coins = record.Coin;
    // The card the result screen's bar fills toward: castle or weapon, by the unlock turn.
    const int nextCastle = record.UnlockTurn == kTowerTurn ? record.TowerUnlock + 1 : -1;
    // The next item's id is the unlock count plus one: with WeaponUnlock at 2 on the weapon's
    // turn, the card with id 3 is next. When it is not this kind's turn, -1 stands for no item.
    const int nextWeapon = record.UnlockTurn == kWeaponTurn ? record.WeaponUnlock + 1 : -1;
    const GunManager* guns = GunManager::instance;
    for (Card& c : cards) {
        const bool forSale = shownNow(c.priceShown.get());
        const bool locked = shownNow(c.lock.get());
        // `castleId` decides which kind of card this is: 0 or more compares castles, otherwise the
        // weapon ids are compared.
        const bool next = c.castleId >= 0 ? c.castleId == nextCastle : c.weaponId == nextWeapon;
        // The order matters: the lock wins over the price, and an item for sale gets an empty
        // status. Only when neither is shown is the item owned, and then the selected mark tells
        // the two texts apart.
        if (ck::TextLabel* s = c.status.get())
            s->text = locked                           ? lockedText(next, record.unlockAmount)
                      : forSale                        ? std::string()
                      : shownNow(c.selectedMark.get()) ? "Selected"
                                                       : "Owned";
        if (ck::TextLabel* p = c.price.get()) {
            // The price is read back from the label's own text, so the colour matches what the
            // player sees. With 400 coins a price of 465 turns to the warning colour; exactly 465
            // coins are enough, and a text without a price stays white.
            const std::optional<long long> cost = shownPrice(p->text);
            p->color = cost && coins < *cost ? kShortOfCoins : ck::Color{1, 1, 1, 1};
        }
        ck::TextLabel* stats = c.stats.get();
        // Castle cards end here, so their stats label keeps the text it already has.
        if (!stats || c.weaponId < 0 || !gm || !guns) continue;
        const auto id = static_cast<std::size_t>(c.weaponId);
        const Weapon* w = id < guns->_weapons.size() ? guns->_weapons[id].get() : nullptr;
        // A missing weapon gives interval 0, which the next line shows as 0 shots/s instead of
        // dividing by it. An interval of 0.1 s reads as 10 shots/s.
        const float interval = w ? fireIntervalFor(w->FireRate, gm->fireRateUpdateInfo) : 0;
        stats->text = statsText(c.damage, interval > 0 ? 1 / interval : 0, c.special);
    }
}

void ShopLooks::remapRefs(const ck::RefRemap& r) {
    for (Card& c : cards) {
        r(c.priceShown);
        r(c.price);
        r(c.selectedMark);
        r(c.lock);
        r(c.status);
        r(c.stats);
    }
    r(shop);
}

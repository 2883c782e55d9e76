// Shop cards that explain: status, price against the coins, weapon stats.
#include "game/feel/shop_looks.h"

#include <cmath>

#include "game/feel/cue_support.h"
#include "game/flow/game_manager.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/weapon.h"
#include "platform/core/object.h"
#include "platform/ui/text_label.h"

std::string ShopLooks::statsText(float damage, float shotsPerSecond, const std::string& special) {
    return "Damage " + tenthsText(damage) + "\n" + tenthsText(shotsPerSecond) + " shots/s\n" +
           special;
}

void ShopLooks::onFrame() {
    if (!shownNow(shop.get())) return;
    const GameManager* gm = GameManager::instance;
    const std::int32_t coins = savedGameQuietly(scene()).Coin;
    const GunManager* guns = GunManager::instance;
    for (Card& c : cards) {
        const bool forSale = shownNow(c.priceShown.get());
        const bool locked = shownNow(c.lock.get());
        if (ck::TextLabel* s = c.status.get())
            s->text = locked                           ? std::string(kLockedText)
                      : forSale                        ? std::string()
                      : shownNow(c.selectedMark.get()) ? "Selected"
                                                       : "Owned";
        if (ck::TextLabel* p = c.price.get()) {
            const std::optional<long long> cost = shownPrice(p->text);
            p->color = cost && coins < *cost ? kShortOfCoins : ck::Color{1, 1, 1, 1};
        }
        ck::TextLabel* stats = c.stats.get();
        if (!stats || c.weaponId < 0 || !gm || !guns) continue;
        const auto id = static_cast<std::size_t>(c.weaponId);
        const Weapon* w = id < guns->_weapons.size() ? guns->_weapons[id].get() : nullptr;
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

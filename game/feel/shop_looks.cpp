// Shop cards that explain: status, price against the coins, weapon stats.
#include "game/feel/shop_looks.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/weapon.h"
#include "platform/core/object.h"
#include "platform/ui/text_label.h"

namespace {

bool shownInScene(const ck::Ref<ck::Object>& o) {
    const ck::Object* p = o.get();
    return p && p->activeInHierarchy();
}

std::string number(float v) {
    if (!std::isfinite(v) || std::fabs(v) > 1e6f) return "?";
    char buf[32];
    const float tenths = std::round(v * 10) / 10;
    std::snprintf(buf, sizeof buf, std::fabs(tenths - std::round(tenths)) < 1e-3f ? "%.0f" : "%.1f",
                  static_cast<double>(tenths));
    return buf;
}

}  // namespace

std::string ShopLooks::statsText(float damage, float shotsPerSecond, const std::string& special) {
    return "Damage " + number(damage) + "\n" + number(shotsPerSecond) + " shots/s\n" + special;
}

void ShopLooks::onFrame() {
    if (!shownInScene(shop)) return;
    const GameManager* gm = GameManager::instance;
    const LevelManager* levels = gm ? gm->_levelManager.get() : nullptr;
    const std::int32_t coins = levels ? levels->GetGameData().Coin : 0;
    const GunManager* guns = GunManager::instance;
    for (Card& c : cards) {
        const bool forSale = shownInScene(c.priceShown);
        const bool locked = shownInScene(c.lock);
        if (ck::TextLabel* s = c.status.get())
            s->text = locked         ? std::string(kLockedText)
                      : forSale      ? std::string()
                      : shownInScene(c.selectedMark) ? "Selected"
                                                     : "Owned";
        if (ck::TextLabel* p = c.price.get()) {
            long long cost = 0;
            const char* end = p->text.data() + p->text.size();
            const auto [at, ec] = std::from_chars(p->text.data(), end, cost);
            const bool readable = ec == std::errc{} && at == end && !p->text.empty();
            p->color = readable && coins < cost ? kShortOfCoins : ck::Color{1, 1, 1, 1};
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

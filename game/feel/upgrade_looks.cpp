// Upgrade buttons that explain: the next level's effect, the pips, the price against the coins.
#include "game/feel/upgrade_looks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

#include "game/castle/tower.h"
#include "game/feel/cue_support.h"
#include "game/flow/game_manager.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/rage_system.h"
#include "game/weapons/weapon.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"

namespace {

// Shots a second and seconds of rage to one decimal always, so now and next line up ("10.0 →
// 10.5"); hit points whole.
std::string valueText(UpgradeLooks::Track track, float value) {
    // Roomy enough for what effectText passes: showable() stops at 1e6, which is "1000000.0" at
    // its longest.
    char buf[32];
    std::snprintf(buf, sizeof buf, track == UpgradeLooks::Track::Castle ? "%.0f" : "%.1f",
                  static_cast<double>(value));
    return buf;
}

const char* unitText(UpgradeLooks::Track track) {
    switch (track) {
        case UpgradeLooks::Track::FireRate:
            return " shots/s";
        case UpgradeLooks::Track::Castle:
            return " HP";
        case UpgradeLooks::Track::Rage:
            // Rage leaves the switch for the return below, which also gives the function a result
            // on every path.
            break;
    }
    return " s of rage";
}

// Turns away the NaN that upgradeValueAt returns when it has no value, as well as negative and
// huge numbers, so that none of them is printed on a button.
bool showable(float v) {
    return std::isfinite(v) && v >= 0 && v <= 1e6f;
}

}  // namespace

std::string UpgradeLooks::effectText(Track track, float now, float next, bool atMax) {
    // At the maximum `next` is ignored, since no further level can be bought: a value of 10.5
    // reads "Best: 10.5 shots/s".
    if (atMax) return showable(now) ? "Best: " + valueText(track, now) + unitText(track) : "";
    // One unusable value empties the whole text; half a comparison would mislead.
    if (!showable(now) || !showable(next)) return "";
    return valueText(track, now) + " → " + valueText(track, next) + unitText(track);
}

float UpgradeLooks::valueAt(const UpdateStructor& t, int level) const {
    return upgradeValueAt(track, t, level);
}

// Works out a track's value at any level, not just the current one, so now and next come from the
// same formula. NaN means there is no value: no game manager, or no gun, tower or rage system to
// measure.
float upgradeValueAt(UpgradeLooks::Track track, const UpdateStructor& t, int level) {
    using Track = UpgradeLooks::Track;
    constexpr float kNone = std::numeric_limits<float>::quiet_NaN();
    UpdateStructor at = t;
    // Only this copy gets the asked level, which fireIntervalFor and towerMaxHp then work from;
    // the game's own track is not touched.
    at.currentLevel = level;
    const GameManager* gm = GameManager::instance;
    if (!gm) return kNone;
    switch (track) {
        case Track::FireRate: {
            const GunManager* guns = GunManager::instance;
            const Weapon* w = guns ? guns->CurrentGun().get() : nullptr;
            const float interval = w ? fireIntervalFor(w->FireRate, at) : 0;
            // The helper gives seconds between shots and the button shows shots a second, so 0.1 s
            // becomes 10. The test also keeps a zero interval out of the division.
            return interval > 0 ? 1 / interval : kNone;
        }
        case Track::Castle: {
            const Tower* tower = gm->_tower.get();
            return tower ? towerMaxHp(tower->baseHP, at) : kNone;
        }
        case Track::Rage: {
            // Each level adds `step` of the base period, without compounding: a period of 5 s with
            // step 0.1 gives 6.5 s at level 3. It uses `level` directly and not the copy.
            const RageSystem* rage = gm->_rageSystem.get();
            // As the purchase applies it: clamped to 10 seconds.
            return rage ? std::clamp(rage->RagePeriod + rage->RagePeriod * (t.step * level), 0.0f,
                                     10.0f)
                        : kNone;
        }
    }
    return kNone;
}

void UpgradeLooks::onFrame() {
    const GameManager* gm = GameManager::instance;
    ck::Button* b = button.get();
    // A hidden button is left as it is, which saves the work and the read of the saved record.
    if (!gm || !b || !b->object().activeInHierarchy()) return;
    const UpdateStructor& t = track == Track::FireRate ? gm->fireRateUpdateInfo
                              : track == Track::Castle ? gm->towerUpdateInfo
                                                       : gm->rageUpdateInfo;
    // A negative level counts as 0, so the values and the pips start from the base.
    const int level = std::max(0, t.currentLevel);
    const bool atMax = level >= t.maxLevel;
    if (ck::TextLabel* e = effect.get())
        e->text = effectText(track, valueAt(t, level), valueAt(t, level + 1), atMax);
    for (std::size_t i = 0; i < pips.size(); ++i)
        if (ck::Image* pip = pips[i].get()) {
            // Pips beyond the track's length are switched off and the first `level` of the others
            // are lit: with a maximum of 5 at level 2, two are on, three are off and the rest do
            // not show.
            const bool inTrack = static_cast<int>(i) < t.maxLevel;
            if (pip->enabled() != inTrack) pip->setEnabled(inTrack);
            pip->color = static_cast<int>(i) < level ? kPipOn : kPipOff;
        }
    // Whether the coins reach the price the button shows.
    bool shortOfCoins = false;
    ck::TextLabel* p = price.get();
    // The saved record is consulted only when the label holds a price. Without one `shortOfCoins`
    // stays false and the button keeps its full colours.
    if (p)
        if (const std::optional<long long> cost = shownPrice(p->text))
            shortOfCoins = savedGameQuietly(scene()).Coin < *cost;
    if (p) p->color = shortOfCoins ? kShortOfCoins : ck::Color{1, 1, 1, 1};
    // Both tints are set on every pass, in either direction, so the button brightens again as soon
    // as the coins reach the price.
    b->normalTint = shortOfCoins ? kDimmed : ck::Color{1, 1, 1, 1};
}

void UpgradeLooks::remapRefs(const ck::RefRemap& r) {
    r(button);
    r(price);
    r(effect);
    // By reference, so the vector's own entries are remapped.
    for (auto& p : pips) r(p);
}

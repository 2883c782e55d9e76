// The three upgrade purchases: fire rate (GunManager), castle hit points (Tower) and rage duration
// (GameManager). Each press checks the coins, raises the track one level, applies the effect at
// once, stores the track and the coins together, refreshes the menu and relabels the pressed button.
// They are members of their owners' classes because the scene binds each upgrade button to its
// owner, but they share one procedure, so they live together here.
#include <algorithm>
#include <cassert>
#include <cstdint>

#include "game/castle/coin_purchase.h"
#include "game/castle/tower.h"
#include "game/core/game_data.h"
#include "game/core/scene_services.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/ui_manager.h"
#include "game/flow/upgrade_button.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/rage_system.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_looks.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/ui/button.h"

namespace {

// The longest rage mode an upgrade sets, in seconds; the rage system's own computation on its
// next activation is not bounded.
constexpr float kMaxRagePeriod = 10;

// The purchase of one level of `track` (GameManager's copy of track `trackId`). `effect` applies
// the new level to the game. The button is relabelled from the track after the press, bought or
// not. Returns whether the level was bought.
//
// The raised track and the coins are stored in one transaction (a kill between two writes would
// give a free level), and before anything changes in play: when the store cannot commit, the
// purchase is refused as a whole, since the coins live only in the store and a level raised in
// memory alone would be a free level the next session takes back.
template <class Effect>
bool buyLevel(GameManager& game, int trackId, UpdateStructor& track, Effect effect) {
    LevelManager& levels = *game._levelManager;
    GameData data = levels.GetGameData();
    const std::int32_t level = track.currentLevel;
    const std::int32_t price = trackPrice(trackId, level, rulesOf(game.scene()));
    if (level < 0 || level >= track.maxLevel || price < 0 || !canAfford(data.Coin, price)) {
        refuseForMoney(game);
        return false;
    }
    UpdateStructor raised = track;
    raised.currentLevel = level + 1;  // below maxLevel, so no overflow
    data.Coin = coinsAfterPaying(data.Coin, price);
    if (!savePurchase(settingsOf(game.scene()), trackId, raised, data)) {
        logOf(game.scene()).warning("the purchase was not stored, so it is not made");
        return false;
    }
    track = std::move(raised);
    effect(track.currentLevel);
    if (UIManager* ui = game.uiManager.get()) ui->UpdateUI();
    announcePurchase(game);
    return true;
}

GameManager& gameManager() {
    assert(GameManager::instance && "purchases are made in a scene with a game manager");
    return *GameManager::instance;
}

}  // namespace

void GunManager::UpdateFireRate(ck::Button& target) {
    GameManager& game = gameManager();
    UpdateStructor& track = game.fireRateUpdateInfo;
    buyLevel(game, kFireRateTrack, track, [&](std::int32_t level) {
        // Only the weapon in hand changes now; the others take the new level when next selected.
        Weapon* gun = CurrentGun().get();
        if (!gun) return;
        if (ck::Object* old = weaponLook(gun->object(), level - 1)) old->deactivate();
        gun->fireRate = fireIntervalFor(gun->FireRate, track);
        if (ck::Object* look = weaponLook(gun->object(), level)) look->activate();
    });
    labelUpgradeButton(target, kFireRateTrack, track);
}

void Tower::UpdateHP(ck::Button& target) {
    GameManager& game = gameManager();
    UpdateStructor& track = game.towerUpdateInfo;
    upGradeCost = trackPrice(kTowerHPTrack, track.currentLevel, rulesOf(scene()));
    // Whole at the new maximum at once, even when damaged; the health bar waits for the next hit.
    buyLevel(game, kTowerHPTrack, track,
             [&](std::int32_t) { currentHp = towerMaxHp(baseHP, track); });
    upGradeCost = trackPrice(kTowerHPTrack, track.currentLevel, rulesOf(scene()));
    labelUpgradeButton(target, kTowerHPTrack, track);
}

void GameManager::UpdateRagePeriod(ck::Button& target) {
    UpdateStructor& track = rageUpdateInfo;
    buyLevel(*this, kRageTrack, track, [&](std::int32_t level) {
        RageSystem* rage = _rageSystem.get();
        if (!rage) return;
        const float period =
            rage->RagePeriod + rage->RagePeriod * (track.step * static_cast<float>(level));
        rage->ragePeriod = std::clamp(period, 0.0f, kMaxRagePeriod);
    });
    labelUpgradeButton(target, kRageTrack, track);
}

// The one purchase routine of the three upgrade tracks.
#include "game/flow/upgrade_purchase.h"

#include <cassert>
#include <utility>

#include "game/castle/coin_purchase.h"
#include "game/core/game_data.h"
#include "game/core/rule_values.h"
#include "game/core/scene_services.h"
#include "game/core/update_structor.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/ui_manager.h"
#include "game/flow/upgrade_button.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"

// Runs a purchase from price check to relabelled button. buyLevel prepares the raised track and
// the reduced coins as copies, stores both, and only then changes the live track, so each early
// return leaves play as it was. A game manager must exist before purchasingGame is called, since
// it dereferences the instance.
GameManager& purchasingGame() {
    assert(GameManager::instance && "purchases are made in a scene with a game manager");
    return *GameManager::instance;
}

namespace {

bool buyLevel(GameManager& game, int trackId, UpdateStructor& track, const UpgradeEffect& effect) {
    LevelManager& levels = *game._levelManager;
    GameData data = levels.GetGameData();
    const std::int32_t level = track.currentLevel;
    const std::int32_t price = trackPrice(trackId, level, rulesOf(game.scene()));
    // The level tests share the refusal for short coins, so a track at its maximum is never
    // charged.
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
    // The live track is raised before the effect runs, because the effect reads its new level from
    // it.
    track = std::move(raised);
    if (effect) effect(track);
    if (UIManager* ui = game.uiManager.get()) ui->UpdateUI();
    announcePurchase(game);
    return true;
}

}  // namespace

bool buyUpgradeLevel(GameManager& game, int trackId, UpdateStructor& track, ck::Button& target,
                     const UpgradeEffect& effect) {
    const bool bought = buyLevel(game, trackId, track, effect);
    // Relabelling after a refusal too keeps the button true to the track; buying level 10 of 10
    // turns it to "Max".
    labelUpgradeButton(target, trackId, track);
    return bought;
}

// Payment and refusal of coin purchases.
#include "game/castle/coin_purchase.h"
#include "game/core/game_events.h"

#include <algorithm>
#include <string>

#include "game/flow/game_manager.h"
#include "game/flow/massage_center.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"

std::int32_t coinsAfterPaying(std::int32_t coins, std::int32_t price) {
    // A price below 0 pays nothing rather than paying the player.
    if (price <= 0) return coins;
    const std::int64_t left = static_cast<std::int64_t>(coins) - price;
    // Never below 0, and never above what was there (a balance already below 0 stays as it is).
    return static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(left, 0), coins));
}

void refuseForMoney(GameManager& game) {
    if (ck::Log* log = game.scene().system<ck::Log>()) log->info(kNotEnoughMoney);
    if (MassageCenter* box = game._massageCenter.get())
        box->SendMassage(std::string(kNotEnoughMoney));
    if (GameEvents* events = gameEvents(game.scene())) events->OnPurchase.invoke(false);
}

void announcePurchase(GameManager& game) {
    if (GameEvents* events = gameEvents(game.scene())) events->OnPurchase.invoke(true);
}

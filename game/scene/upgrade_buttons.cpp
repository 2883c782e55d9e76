// The upgrade buttons' presses, each on the owner of its track.
#include "game/scene/upgrade_buttons.h"

#include "game/castle/tower.h"
#include "game/flow/game_manager.h"
#include "game/scene/flow_objects.h"
#include "game/weapons/gun_manager.h"
#include "platform/ui/button.h"

namespace {

// Binds `button` to `purchase` on `owner`. The handler holds Refs, so a destroyed owner or button
// is simply skipped.
template <class Owner>
void bindPurchase(const ck::Ref<ck::Button>& button, ck::Ref<Owner> owner,
                  void (Owner::*purchase)(ck::Button&)) {
    ck::Button* b = button.get();
    if (!b) return;
    b->bindPress([owner, button, purchase] {
        Owner* o = owner.get();
        ck::Button* pressed = button.get();
        if (o && pressed) (o->*purchase)(*pressed);
    });
}

}  // namespace

void bindUpgradeButtons(const FlowObjects& flow, ck::Ref<GunManager> gunManager) {
    bindPurchase(flow.upgradeCastle, flow.tower, &Tower::UpdateHP);
    bindPurchase(flow.upgradeRage, flow.gameManager, &GameManager::UpdateRagePeriod);
    bindPurchase(flow.upgradeFireRate, std::move(gunManager), &GunManager::UpdateFireRate);
}

// The three upgrade buttons bound to their purchases, in one place: UpgradeCastle to the castle's
// Tower::UpdateHP, UpgradeRage to GameManager::UpdateRagePeriod and UpgradeFireRate to the weapon
// selector's GunManager::UpdateFireRate. Bound once the selector exists, so after the weapons are
// built; each press passes the pressed button, which the purchase relabels.
#pragma once

#include "platform/core/ref.h"

class GunManager;
struct FlowObjects;

void bindUpgradeButtons(const FlowObjects& flow, ck::Ref<GunManager> gunManager);

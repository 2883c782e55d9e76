// Temporary home of the fire-rate upgrade purchase until it lands with the other purchases.
#include "game/weapons/gun_manager.h"

void GunManager::UpdateFireRate(ck::Button& /*target*/) {}

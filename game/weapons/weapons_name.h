// WeaponsName: the index of each weapon in GunManager's weapon array. The saved record's
// selectedWeapon and the shop's weapon ids use the same numbers; 0 is the weapon owned from the
// start.
#pragma once

#include <cstdint>

enum class WeaponsName : int32_t { TirBar = 0, Laser = 1, Bomb = 2 };

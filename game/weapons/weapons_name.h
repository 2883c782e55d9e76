// WeaponsName: the index of each weapon in GunManager's weapon array. The saved record's
// selectedWeapon and the shop's weapon ids use the same numbers; 0 is the weapon owned from the
// start. The bomb launcher comes before the beam, so that the first weapon the result screen
// unlocks is its "Rocket Launcher" and the second its "Tesla".
#pragma once

#include <cstdint>

enum class WeaponsName : int32_t { TirBar = 0, Bomb = 1, Laser = 2 };

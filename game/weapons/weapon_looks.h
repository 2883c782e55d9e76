// The upgrade looks of a weapon: its object's first child holds them, and that holder's children
// 1, 2 and 3 are the looks for fire-rate levels 0-5, 6-8 and 9 or more. GunManager shows the look
// on selection; the fire-rate purchase swaps it when the level rises.
#pragma once

#include <cstdint>

namespace ck {
class Object;
}

// The holder's child number showing `level`: 1 up to 5, 2 for 6 to 8, 3 from 9 on (negative levels
// from a damaged save count as level 0).
int lookChildForLevel(int32_t level);

// The look object of `weapon` for `level`, or nullptr when the weapon has no such child (a scene
// built without looks); callers then simply show nothing.
ck::Object* weaponLook(const ck::Object& weapon, int32_t level);

// The upgrade looks of a weapon, by fire-rate level.
#include "game/weapons/weapon_looks.h"

#include "platform/core/object.h"

// Turns a level into a child number and follows it through the weapon's first child; level 7 gives
// child 2, so that holder needs three children.
int lookChildForLevel(int32_t level) {
    if (level >= 9) return 3;
    if (level >= 6) return 2;
    return 1;
}

ck::Object* weaponLook(const ck::Object& weapon, int32_t level) {
    if (weapon.childCount() == 0) return nullptr;
    ck::Object& holder = weapon.child(0);
    auto index = static_cast<std::size_t>(lookChildForLevel(level));
    if (index >= holder.childCount()) return nullptr;
    return &holder.child(index);
}

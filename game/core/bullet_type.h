// The ammunition colour shared by weapons, enemies and the castle. Kept in its own header so
// everybody can name a colour without pulling in the projectile class; Bullet re-exports it as
// Bullet::bulletType.
#pragma once

#include <cstdint>

enum class bulletType : int32_t { Red = 0, Blue = 1 };

// Ray: a half line in world space, used by camera picking and physics ray casts.
#pragma once

#include "platform/core/math.h"

namespace ck {

struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length when made by the camera
    Vec3 at(float distance) const { return origin + direction * distance; }
};

}  // namespace ck

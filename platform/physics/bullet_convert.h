// Conversions between our math types and Bullet's. Included only by the physics .cpp files.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "platform/core/math.h"

namespace ck::physics_detail {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat fromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

}  // namespace ck::physics_detail

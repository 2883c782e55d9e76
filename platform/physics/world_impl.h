// Internal to platform/physics: the physics world's bookkeeping shared by its source files.
// No Bullet header here: Bullet types appear only as forward-declared pointers.
#pragma once

#include "platform/core/math.h"

namespace ck::physics_detail {

struct BodyEntry;
struct ColliderEntry;
class WorldImpl;

// Velocity of a tracked body: the simulation's while it simulates one, else `stored`.
Vec3 bodyVelocity(const BodyEntry& b, Vec3 stored);
Vec3 bodyAngularVelocity(const BodyEntry& b, Vec3 stored);
void setBodyVelocity(BodyEntry& b, Vec3 v);
void setBodyAngularVelocity(BodyEntry& b, Vec3 w);
bool bodySleeping(const BodyEntry& b);

}  // namespace ck::physics_detail

// The ground point under the player's finger, shared by the gun and the beam: the camera ray
// through the pointer, cast against everything, and the first hit on the object named "Ground".
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

namespace ck {
class Camera;
class Scene;
}  // namespace ck

// The object the camera ray must meet for a shot to aim at the point under the finger.
inline constexpr std::string_view kGroundName = "Ground";

// The point to aim at, or nullopt when the ray meets nothing at all (or the scene lacks a camera,
// pointer or physics world). When the ray meets things but no "Ground", the point is the world
// origin: the weapons then still fire, at the origin's aim point.
std::optional<ck::Vec3> groundPointUnderPointer(ck::Scene& scene, const ck::Camera* camera);
// The same, casting into `hits`, a list the weapon keeps so that aiming every shot allocates
// nothing; it holds the ray's hits afterwards.
std::optional<ck::Vec3> groundPointUnderPointer(ck::Scene& scene, const ck::Camera* camera,
                                                std::vector<ck::RayHit>& hits);

// The aim point for a ground point: on the ground (y = 0) and `ahead` units further along world z.
inline ck::Vec3 aimPointFor(ck::Vec3 groundPoint, float ahead) {
    return {groundPoint.x, 0.0f, groundPoint.z + ahead};
}

// The camera ray through the pointer and the "Ground" hit along it.
#include "game/weapons/aim.h"

#include <limits>

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/camera.h"
#include "platform/input/pointer_input.h"
#include "platform/input/screen.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

// Turns the pointer's screen position into a camera ray, collects the physics hits along it and
// picks the ground point from them; this overload only lends a throwaway list to the other, which
// does the work.
std::optional<ck::Vec3> groundPointUnderPointer(ck::Scene& scene, const ck::Camera* camera) {
    std::vector<ck::RayHit> hits;
    return groundPointUnderPointer(scene, camera, hits);
}

std::optional<ck::Vec3> groundPointUnderPointer(ck::Scene& scene, const ck::Camera* camera,
                                                std::vector<ck::RayHit>& hits) {
    // Emptied before the early return below, so a reused list never shows an earlier shot's hits
    // when the camera, pointer or physics world is absent.
    hits.clear();
    ck::PointerInput* input = scene.system<ck::PointerInput>();
    ck::PhysicsWorld* physics = scene.system<ck::PhysicsWorld>();
    if (!camera || !input || !physics) return std::nullopt;
    const ck::Screen* screen = scene.system<ck::Screen>();
    // The screen is optional, unlike the three above: without one, a default-constructed screen's
    // size maps the pointer.
    ck::Vec2 size = screen ? screen->size() : ck::Screen{}.size();
    ck::Ray ray = camera->screenPointToRay(input->position(), size);
    physics->raycastAll(ray.origin, ray.direction, std::numeric_limits<float>::infinity(), hits);
    if (hits.empty()) return std::nullopt;
    for (const ck::RayHit& hit : hits) {
        // Takes the first match in list order, comparing no distances; hits without a collider are
        // skipped.
        if (hit.collider && hit.collider->object().name() == kGroundName) return hit.point;
    }
    return ck::Vec3{};
}

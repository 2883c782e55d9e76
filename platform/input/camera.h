// Camera: a perspective view of the scene from its object's pose.
//
// The camera looks along its object's +z (Object::forward()) with the object's +y up and +x to the
// right of the picture; the object's scale is ignored. Screen points are in pixels, origin top
// left, y down, for a screen of any size (the aspect ratio is width / height). The main camera is
// the enabled Camera on an object that is active in the hierarchy and tagged "MainCamera" (the
// first one, depth first over the scene roots).
//
// The matrices are for the OpenGL renderer: column-major float[16], eye space looking down -z
// with +y up (so the view matrix mirrors z), clip space with depth -1..1 between near and far.
#pragma once

#include <optional>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/input/ray.h"

namespace ck {

class Scene;

class Camera final : public Cloneable<Camera> {
public:
    static constexpr const char* kMainTag = "MainCamera";

    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    static Camera* main(Scene& scene);

    // The ray from the near plane through the screen point: origin on the near plane, direction
    // normalized. The screen centre gives a ray along forward().
    Ray screenPointToRay(Vec2 px, Vec2 screenSize) const;
    // The screen point a world point projects to, or nullopt when the point is not in front of the
    // camera. Points in front but outside the picture give coordinates outside the screen.
    std::optional<Vec2> worldToScreen(Vec3 world, Vec2 screenSize) const;

    Vec3 position() const;
    Vec3 forward() const;

    // World -> eye space.
    void viewMatrix(float out[16]) const;
    // Eye -> clip space for a screen of this size.
    void projectionMatrix(Vec2 screenSize, float out[16]) const;

private:
    // Field of view and clip planes made usable: scene data could hold anything.
    float tanHalfFov() const;
    float nearPlane() const;
    float farPlane() const;
};

}  // namespace ck

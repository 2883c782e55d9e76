// Internal to platform/physics: an object's world pose as the physics world reads it, every step,
// for every collider whose object may have moved.
//
// The same composition as Object::position()/rotation() and the product of the local scales,
// walked once from the root down. Most colliders sit on a root or on a root's child (a walker's
// body); those two depths are worked out here inline, with plain branches where the general walk
// would pick between a turned and an unturned result after computing both.
#pragma once

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace ck::physics_detail {

// An object's world pose as the scene computes it, with the product of the local scales.
struct Pose {
    Vec3 position{};
    Quat rotation{};
    Vec3 scale{1, 1, 1};
    friend bool operator==(const Pose&, const Pose&) = default;
};

// Any depth (worldPose below, without its shortcuts for the two shallowest).
Pose worldPoseDeep(const Object& o);

// Float equality (0 equals -0, NaN equals nothing), four lanes in one comparison where the
// processor has them: the per-step push compares a few poses for every collider.
#if defined(__SSE2__)
inline __m128 lanes(Vec3 v) {
    return _mm_setr_ps(v.x, v.y, v.z, 0.0f);
}
inline __m128 lanes(Quat q) {
    return _mm_setr_ps(q.x, q.y, q.z, q.w);
}
template <class T>
inline bool same(T a, T b) {
    return _mm_movemask_ps(_mm_cmpeq_ps(lanes(a), lanes(b))) == 0xF;
}
#else
template <class T>
inline bool same(T a, T b) {
    return a == b;
}
#endif
inline bool same(const Pose& a, const Pose& b) {
    return same(a.position, b.position) && same(a.rotation, b.rotation) && same(a.scale, b.scale);
}

inline Pose worldPose(const Object& o) {
    const Object* parent = o.parent();
    if (!parent) return {o.localPosition(), o.localRotation(), o.localScale()};
    // The child of an unturned, unscaled root (a walker's body): worldPoseDeep's one step, in
    // which turning by the identity and scaling by one change no value. Anything else takes the
    // general walk, where the turned case is not worked out beside the unturned one.
    if (parent->parent() || !same(parent->localRotation(), Quat{}) ||
        !same(parent->localScale(), Vec3{1, 1, 1}))
        return worldPoseDeep(o);
    const Vec3& s = o.localScale();
    return {parent->localPosition() + o.localPosition(), o.localRotation(),
            same(s, Vec3{1, 1, 1}) ? Vec3{1, 1, 1} : Vec3{1 * s.x, 1 * s.y, 1 * s.z}};
}

}  // namespace ck::physics_detail

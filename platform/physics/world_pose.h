// Internal to platform/physics: an object's world pose as the physics world reads it, every step,
// for every collider whose object may have moved.
//
// The same composition as Object::position()/rotation() and the product of the local scales,
// walked once from the root down. Most colliders sit on a root or on an unturned, unscaled root's
// child (a walker's body): those are worked out here inline, bit for bit as the general walk
// (worldPoseDeep) works them out, and everything else is left to it.
#pragma once

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <cstring>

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

// Float equality (0 equals -0, NaN equals nothing) of the parts of two poses, four lanes in one
// comparison where the processor has them: the per-step push compares poses for every collider.
// The lanes are filled from the parts' values: a pose just worked out lies in registers or was
// stored a field at a time, and a wide load across such stores waits for them to land.
#if defined(__SSE2__)
namespace pose_lanes {
inline __m128 lanes(Vec3 v) {
    return _mm_setr_ps(v.x, v.y, v.z, 0.0f);
}
inline __m128 lanes(Quat q) {
    return _mm_setr_ps(q.x, q.y, q.z, q.w);
}
template <class T>
inline bool equal(T a, T b) {
    return _mm_movemask_ps(_mm_cmpeq_ps(lanes(a), lanes(b))) == 0xF;
}
}  // namespace pose_lanes
inline bool samePosition(const Pose& a, const Pose& b) {
    return pose_lanes::equal(a.position, b.position);
}
inline bool sameRotation(const Pose& a, const Pose& b) {
    return pose_lanes::equal(a.rotation, b.rotation);
}
inline bool sameScale(const Pose& a, const Pose& b) {
    return pose_lanes::equal(a.scale, b.scale);
}
#else
inline bool samePosition(const Pose& a, const Pose& b) {
    return a.position == b.position;
}
inline bool sameRotation(const Pose& a, const Pose& b) {
    return a.rotation == b.rotation;
}
inline bool sameScale(const Pose& a, const Pose& b) {
    return a.scale == b.scale;
}
#endif
inline bool same(const Pose& a, const Pose& b) {
    return samePosition(a, b) && sameRotation(a, b) && sameScale(a, b);
}

// Exactly the identity / exactly one, bit for bit. Equal as floats too, then; only a zero may be
// written two ways, so an identity with a -0 in it answers false here though it equals Quat{}.
// A shortcut taken on these answers is taken only where it is sure to give the general result.
inline bool identityBits(const Quat& q) {
    const Quat one{};
    return std::memcmp(&q, &one, sizeof q) == 0;
}
inline bool oneBits(const Vec3& v) {
    const Vec3 one{1, 1, 1};
    return std::memcmp(&v, &one, sizeof v) == 0;
}

inline Pose worldPose(const Object& o) {
    const Object* parent = o.parent();
    if (!parent) return {o.localPosition(), o.localRotation(), o.localScale()};
    // The child of an unturned, unscaled root (a walker's body): worldPoseDeep's one step, in
    // which turning by the identity and scaling by one change no value. Anything else (an
    // identity written with a -0 included) takes the general walk, where the turned case is not
    // worked out beside the unturned one.
    if (parent->parent() || !identityBits(parent->localRotation()) ||
        !oneBits(parent->localScale()))
        return worldPoseDeep(o);
    // A scale that equals one as a float is one bit for bit (no other float equals one).
    const Vec3& s = o.localScale();
    return {parent->localPosition() + o.localPosition(), o.localRotation(),
            oneBits(s) ? Vec3{1, 1, 1} : Vec3{1 * s.x, 1 * s.y, 1 * s.z}};
}

}  // namespace ck::physics_detail

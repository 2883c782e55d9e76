// Exact tests between one collider's shape and another shape, a sphere or a ray.
//
// Spheres and capsules are a point or a segment grown by a radius, boxes are oriented boxes: the
// sphere-overlap and ray tests are exact closed forms on that. Box-capsule and box-box overlaps go
// through Bullet's GJK, after cheap containment and separation checks that settle most cases.
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/world_impl.h"

namespace ck::physics_detail {

namespace {

// Widens the limit in the closed-form overlap tests and in gjkTouch, so that shapes which just
// meet are not lost to rounding. The ray tests do not use it.
constexpr float kTouchTolerance = 1e-5f;

float comp(Vec3 v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}
Vec3 axisVec(int i) {
    return i == 0 ? Vec3{1, 0, 0} : i == 1 ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
}
Vec3 absV(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

struct Segment {
    Vec3 a, b;
};
// The ends are the centres of the caps, not the tips: radius 0.5 and height 2 give halfSegment
// 0.5, so they lie 0.5 either side of shapePos. With halfSegment 0 both ends coincide and the
// capsule acts as a sphere.
Segment capsuleSegment(const ColliderEntry& e) {
    Vec3 u = rotate(e.shapeRot, axisVec(e.dims.axis)) * e.dims.halfSegment;
    return {e.shapePos - u, e.shapePos + u};
}

Vec3 closestOnSegment(Segment s, Vec3 p) {
    Vec3 d = s.b - s.a;
    float len2 = dot(d, d);
    // A sphere's core has no length; dividing by len2 would give no usable t.
    if (len2 < 1e-12f) return s.a;
    float t = std::clamp(dot(p - s.a, d) / len2, 0.0f, 1.0f);
    return s.a + d * t;
}

// Squared distance between two segments (Ericson, Real-Time Collision Detection 5.1.9).
float segmentSegmentDist2(Segment s1, Segment s2) {
    // s and t run from 0 to 1 along the two segments; a and e are the squared lengths, and a
    // near-zero one is treated as a point to avoid dividing by it.
    Vec3 d1 = s1.b - s1.a, d2 = s2.b - s2.a, r = s1.a - s2.a;
    float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
    float s = 0, t = 0;
    if (a <= 1e-12f && e <= 1e-12f) return dot(r, r);
    if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        float c = dot(d1, r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            float b = dot(d1, d2);
            float denom = a * e - b * b;
            // For parallel segments denom vanishes and no single s is best, so s starts at 0 and t
            // follows from it.
            s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            // The nearest point of the second line lies beyond an end: t is pinned there and s
            // solved again for that end. Take (0,0,0)-(2,0,0) and (3,1,0)-(3,3,0): s = 1 gives t =
            // -0.5, so t becomes 0, s stays 1 and the squared distance is 2.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    Vec3 c1 = s1.a + d1 * s, c2 = s2.a + d2 * t;
    return dot(c1 - c2, c1 - c2);
}

// Squared distance from a point to an oriented box (0 inside).
float pointBoxDist2(const ColliderEntry& box, Vec3 p) {
    // In the box's own frame the nearest point is found by clamping each coordinate. With half
    // sizes of 1, a local point (3,0,0) clamps to (1,0,0), giving 4; a point inside clamps to
    // itself.
    Vec3 l = rotate(conjugate(box.shapeRot), p - box.shapePos);
    Vec3 h = box.dims.half;
    Vec3 q{std::clamp(l.x, -h.x, h.x), std::clamp(l.y, -h.y, h.y), std::clamp(l.z, -h.z, h.z)};
    return dot(l - q, l - q);
}

// The core of a sphere or capsule as a segment (a sphere: both ends at the centre).
Segment core(const ColliderEntry& e) {
    if (e.dims.kind == static_cast<std::uint8_t>(Collider::Kind::Capsule)) return capsuleSegment(e);
    return {e.shapePos, e.shapePos};
}

bool isBox(const ColliderEntry& e) {
    return e.dims.kind == static_cast<std::uint8_t>(Collider::Kind::Box);
}

// The other shape's bounds seen from the box: 1 = inside the box, -1 = clear of it, 0 = unknown.
int boundsAgainstBox(const ColliderEntry& box, const ColliderEntry& other) {
    // The world bounds enclose the other shape, so what holds for them holds for it. They must
    // match its current pose. With an unturned box of half size 1 and bounds of half size 0.25, a
    // centre at x = 0.5 is inside, 1.5 is clear and 1.0 is left undecided.
    Vec3 c = (other.aabbMin + other.aabbMax) * 0.5f;
    Vec3 ext = (other.aabbMax - other.aabbMin) * 0.5f;
    Quat inv = conjugate(box.shapeRot);
    Vec3 lc = rotate(inv, c - box.shapePos);
    // Extent of the world box along the box's axes: |R^T| * ext.
    Vec3 ax = rotate(inv, {1, 0, 0}), ay = rotate(inv, {0, 1, 0}), az = rotate(inv, {0, 0, 1});
    Vec3 le = absV(ax) * ext.x + absV(ay) * ext.y + absV(az) * ext.z;
    Vec3 h = box.dims.half;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        float d = std::fabs(comp(lc, i));
        // One separating axis is enough to rule out contact, while being inside has to hold on all
        // three.
        if (d - comp(le, i) > comp(h, i)) return -1;
        if (d + comp(le, i) > comp(h, i)) inside = false;
    }
    return inside ? 1 : 0;
}

// Built from shapePos and shapeRot, not read from co, whose transform may lag behind until
// syncObject runs.
btTransform transformOf(const ColliderEntry& e) {
    return btTransform(btQuaternion(e.shapeRot.x, e.shapeRot.y, e.shapeRot.z, e.shapeRot.w),
                       toBt(e.shapePos));
}

bool gjkTouch(const ColliderEntry& a, const ColliderEntry& b) {
    auto* sa = static_cast<const btConvexShape*>(a.shape.get());
    auto* sb = static_cast<const btConvexShape*>(b.shape.get());
    btGjkEpaSolver2::sResults r;
    btVector3 guess = toBt(b.shapePos - a.shapePos);
    // Coinciding centres give no direction to start the search from, so an arbitrary one stands
    // in.
    if (guess.length2() < 1e-12f) guess.setValue(1, 0, 0);
    if (!btGjkEpaSolver2::Distance(sa, transformOf(a), sb, transformOf(b), guess, r))
        return true;  // the cores overlap (or GJK gave up on touching shapes)
    // Distance measures the shapes without their margins, so both margins are added to the limit.
    return r.distance <= sa->getMargin() + sb->getMargin() + kTouchTolerance;
}

}  // namespace

bool shapesTouch(const ColliderEntry& a, const ColliderEntry& b) {
    bool boxA = isBox(a), boxB = isBox(b);
    if (!boxA && !boxB) {
        float r = a.dims.radius + b.dims.radius + kTouchTolerance;
        return segmentSegmentDist2(core(a), core(b)) <= r * r;
    }
    if (boxA && boxB) {
        int k = boundsAgainstBox(a, b);
        // Seen from b the axes differ, so this can settle pairs the first check could not, such as
        // a lying wholly inside b.
        if (k == 0) k = boundsAgainstBox(b, a);
        if (k != 0) return k > 0;
        return gjkTouch(a, b);
    }
    const ColliderEntry& box = boxA ? a : b;
    const ColliderEntry& round = boxA ? b : a;
    int k = boundsAgainstBox(box, round);
    if (k != 0) return k > 0;
    if (round.dims.kind == static_cast<std::uint8_t>(Collider::Kind::Sphere)) {
        float r = round.dims.radius + kTouchTolerance;
        return pointBoxDist2(box, round.shapePos) <= r * r;
    }
    return gjkTouch(a, b);
}

// The collider's own radius is added to the query's, which reduces a sphere or capsule to the
// distance from its core: radii 1 and 0.5 touch while the centre is within about 1.5 of the core.
bool sphereTouches(const ColliderEntry& e, Vec3 center, float radius) {
    float r = radius + kTouchTolerance;
    if (isBox(e)) return pointBoxDist2(e, center) <= r * r;
    r += e.dims.radius;
    Vec3 q = closestOnSegment(core(e), center);
    return dot(center - q, center - q) <= r * r;
}

namespace {

// First t in [0, maxT] at which from + t*d enters the sphere; the origin is outside it.
bool raySphere(Vec3 o, Vec3 d, Vec3 c, float r, float& t) {
    // d must have unit length, since the quadratic is solved with a leading coefficient of 1. From
    // (-5,0,0) along +x to a unit sphere at the origin: b = -5, cc = 24, disc = 1, so t = 4. The
    // caller compares t with its own limit.
    Vec3 m = o - c;
    float b = dot(m, d);
    float cc = dot(m, m) - r * r;
    float disc = b * b - cc;
    if (disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}

bool rayBox(const ColliderEntry& e, Vec3 o, Vec3 d, float maxT, float& t, Vec3& normal) {
    // In the box's frame the box is the overlap of three slabs. The ray is inside it from the
    // latest entry (tmin) to the earliest exit (tmax), and the axis of the latest entry gives the
    // face that was hit.
    Quat inv = conjugate(e.shapeRot);
    Vec3 lo = rotate(inv, o - e.shapePos), ld = rotate(inv, d);
    Vec3 h = e.dims.half;
    float tmin = -INFINITY, tmax = INFINITY;
    int hitAxis = -1;
    float hitSign = 0;
    for (int i = 0; i < 3; ++i) {
        float oi = comp(lo, i), di = comp(ld, i), hi = comp(h, i);
        // Parallel to this slab: the ray either stays within it, which sets no limit, or can never
        // reach the box.
        if (std::fabs(di) < 1e-12f) {
            if (oi < -hi || oi > hi) return false;
            continue;
        }
        float t1 = (-hi - oi) / di, t2 = (hi - oi) / di;
        float sign = -1;
        // Makes t1 the entry. A ray going the negative way enters through the +h face, so the
        // normal's sign flips with the swap.
        if (t1 > t2) {
            std::swap(t1, t2);
            sign = 1;
        }
        if (t1 > tmin) {
            tmin = t1;
            hitAxis = i;
            hitSign = sign;
        }
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return false;
    }
    if (hitAxis < 0 || tmin < 0 || tmin > maxT) return false;  // inside, behind or too far
    t = tmin;
    normal = rotate(e.shapeRot, axisVec(hitAxis) * hitSign);
    return true;
}

bool rayCapsule(const ColliderEntry& e, Vec3 o, Vec3 d, float maxT, float& t, Vec3& normal) {
    Segment s = core(e);
    float r = e.dims.radius;
    Vec3 q = closestOnSegment(s, o);
    // Being outside the whole capsule also puts the origin outside both end spheres, as raySphere
    // requires.
    if (dot(o - q, o - q) <= r * r) return false;  // starts inside
    float best = INFINITY;
    Vec3 axis = s.b - s.a;
    float len = length(axis);
    if (len > 1e-9f) {
        Vec3 u = axis / len;
        Vec3 m = o - s.a;
        // Dropping the part along the axis leaves a ray against a circle. dp is no longer of unit
        // length, hence the full quadratic with a.
        Vec3 dp = d - u * dot(d, u), mp = m - u * dot(m, u);
        float a = dot(dp, dp), b = 2 * dot(mp, dp), c = dot(mp, mp) - r * r;
        // A ray along the axis cannot enter through the side; only the caps are left.
        if (a > 1e-12f) {
            float disc = b * b - 4 * a * c;
            if (disc >= 0) {
                float tc = (-b - std::sqrt(disc)) / (2 * a);
                // The cylinder solved here is endless, so a hit counts only between the segment's
                // ends; past them the spheres decide.
                float along = dot(m + d * tc, u);
                if (tc >= 0 && along >= 0 && along <= len) best = tc;
            }
        }
    }
    float ts;
    // Whole spheres will do for the caps: their inner halves lie within the capsule, so a ray from
    // outside meets the true surface no later and the smallest t wins.
    if (raySphere(o, d, s.a, r, ts)) best = std::min(best, ts);
    if (raySphere(o, d, s.b, r, ts)) best = std::min(best, ts);
    if (!(best <= maxT)) return false;
    t = best;
    Vec3 p = o + d * t;
    // Pointing away from the nearest core point suits side and caps alike.
    normal = normalize(p - closestOnSegment(s, p));
    return true;
}

}  // namespace

// dir must have unit length, which makes t a distance. A ray that starts inside the shape reports
// no hit for any kind. Use t and normal only after a true result: a sphere beyond maxT has already
// written t when false is returned.
bool rayHit(const ColliderEntry& e, Vec3 origin, Vec3 dir, float maxT, float& t, Vec3& normal) {
    if (isBox(e)) return rayBox(e, origin, dir, maxT, t, normal);
    if (e.dims.kind == static_cast<std::uint8_t>(Collider::Kind::Sphere)) {
        Vec3 m = origin - e.shapePos;
        if (dot(m, m) <= e.dims.radius * e.dims.radius) return false;  // starts inside
        if (!raySphere(origin, dir, e.shapePos, e.dims.radius, t) || t > maxT) return false;
        normal = normalize(origin + dir * t - e.shapePos);
        return true;
    }
    return rayCapsule(e, origin, dir, maxT, t, normal);
}

}  // namespace ck::physics_detail

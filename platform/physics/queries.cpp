// Ray casts and sphere overlaps over the taking-part colliders.
#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/world_impl.h"

namespace ck::physics_detail {

namespace {

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Where origin + t*dir is inside the box [mn, mx]: [t0, t1]; false when it never is.
bool slab(Vec3 o, Vec3 d, Vec3 mn, Vec3 mx, float& t0, float& t1) {
    // Starts with the whole line and lets each axis narrow it; t0 comes out negative when the
    // origin is already inside.
    t0 = -INFINITY;
    t1 = INFINITY;
    const float oc[3] = {o.x, o.y, o.z}, dc[3] = {d.x, d.y, d.z};
    const float lo[3] = {mn.x, mn.y, mn.z}, hi[3] = {mx.x, mx.y, mx.z};
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces, where dividing could give 0/0: the origin must already
        // lie between them, and the interval is left alone.
        if (std::fabs(dc[i]) < 1e-12f) {
            if (oc[i] < lo[i] || oc[i] > hi[i]) return false;
            continue;
        }
        float a = (lo[i] - oc[i]) / dc[i], b = (hi[i] - oc[i]) / dc[i];
        // A negative direction meets the high face first: from 10 along -1, faces 2 and 5 give 8
        // and 5, swapped to 5 and 8.
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    return true;
}

}  // namespace

std::vector<RayHit> WorldImpl::raycastAll(Vec3 origin, Vec3 direction, float maxDistance) const {
    std::vector<RayHit> hits;
    raycastAll(origin, direction, maxDistance, hits);
    return hits;
}

void WorldImpl::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                           std::vector<RayHit>& hits) const {
    hits.clear();
    float len = length(direction);
    if (!finite(origin) || !finite(direction) || !(len > 1e-12f) || std::isnan(maxDistance) ||
        maxDistance < 0)
        return;
    Vec3 dir = direction / len;
    // An unbounded ray only has to reach across what is in the world.
    Vec3 mn, mx;
    if (!treeBounds(*tree_, mn, mx)) return;
    float t0, t1;
    if (!slab(origin, dir, mn, mx, t0, t1) || t1 < 0) return;
    // Keeps the segment's end finite: with no limit and the world's box left at 40, reach is 41; a
    // limit of 10 stays 10. The extra unit covers rounding at the far edge.
    float reach = std::min(maxDistance, t1 + 1.0f);

    // Both queries share this list and the tree appends to it, so neither may run inside the
    // other.
    scratch_.clear();
    treeQuerySegment(*tree_, origin, origin + dir * reach, scratch_);
    for (ColliderEntry* e : scratch_) {
        float a, b, t;
        Vec3 normal;
        // Tree boxes are fattened, so the exact bounds thin out the candidates before the shape
        // test.
        if (!slab(origin, dir, e->aabbMin, e->aabbMax, a, b) || b < 0 || a > reach) continue;
        if (!rayHit(*e, origin, dir, maxDistance, t, normal)) continue;
        hits.push_back({e->collider, origin + dir * t, normal, t});
    }
    // Candidates come in tree order, which shifts as leaves move; the join id keeps equal
    // distances repeatable.
    std::sort(hits.begin(), hits.end(), [](const RayHit& x, const RayHit& y) {
        if (x.distance != y.distance) return x.distance < y.distance;
        return x.collider->joinId() < y.collider->joinId();
    });
}

std::vector<Collider*> WorldImpl::overlapSphere(Vec3 center, float radius) const {
    std::vector<Collider*> out;
    overlapSphere(center, radius, out);
    return out;
}

void WorldImpl::overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out) const {
    out.clear();
    if (!finite(center) || !std::isfinite(radius) || radius < 0) return;
    Vec3 r{radius, radius, radius};
    scratch_.clear();
    treeQueryBox(*tree_, center - r, center + r, scratch_);
    std::vector<std::pair<std::uint64_t, Collider*>>& found = overlapScratch_;
    found.clear();
    for (ColliderEntry* e : scratch_) {
        // Distance from the centre to the exact bounds first: most candidates end here.
        Vec3 q{std::clamp(center.x, e->aabbMin.x, e->aabbMax.x),
               std::clamp(center.y, e->aabbMin.y, e->aabbMax.y),
               std::clamp(center.z, e->aabbMin.z, e->aabbMax.z)};
        // Squares avoid a root, and the slack keeps touching cases from being lost to rounding:
        // radius 2 allows about 4.0004, so a box 3 away (9) is dropped.
        if (dot(q - center, q - center) > radius * radius * 1.0001f + 1e-8f) continue;
        if (sphereTouches(*e, center, radius)) found.emplace_back(e->id, e->collider);
    }
    // Pairs compare by id first, which gives join order.
    std::sort(found.begin(), found.end());
    out.reserve(found.size());
    for (auto& f : found) out.push_back(f.second);
}

}  // namespace ck::physics_detail

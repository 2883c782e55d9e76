// Bullet objects of the physics world: how they are freed, and the shapes built from colliders.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/world_impl.h"

namespace ck::physics_detail {

namespace {

// Shapes thinner than this are thickened: a zero-sized shape has no inside to find.
constexpr float kMinSize = 1e-4f;

float sane(float v, float fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::max(std::fabs(v), kMinSize);
}
Vec3 absScale(Vec3 s) {
    auto f = [](float v) { return std::isfinite(v) ? std::fabs(v) : 1.0f; };
    return {f(s.x), f(s.y), f(s.z)};
}
float component(Vec3 v, int i) {
    return i == 0 ? v.x : i == 1 ? v.y : v.z;
}

}  // namespace

void BulletDelete::operator()(btCollisionShape* p) const {
    delete p;
}
void BulletDelete::operator()(btCollisionObject* p) const {
    delete p;
}
void BulletDelete::operator()(btDiscreteDynamicsWorld* p) const {
    delete p;
}
void BulletDelete::operator()(btDefaultCollisionConfiguration* p) const {
    delete p;
}
void BulletDelete::operator()(btCollisionDispatcher* p) const {
    delete p;
}
void BulletDelete::operator()(btSequentialImpulseConstraintSolver* p) const {
    delete p;
}

Pose worldPoseDeep(const Object& o) {
    // Same composition as Object::position()/rotation(), walked once from the root down.
    constexpr int kMaxDepth = 32;
    const Object* chain[kMaxDepth];
    int n = 0;
    for (const Object* p = &o; p; p = p->parent()) {
        if (n == kMaxDepth) return {o.position(), o.rotation(), o.localScale()};
        chain[n++] = p;
    }
    const Object* top = chain[n - 1];
    Pose r{top->localPosition(), top->localRotation(), top->localScale()};
    // Unturned and unscaled ancestors are common (a walker's root, a holder of other objects):
    // turning by the identity and scaling by one change no value, so they are skipped.
    const Vec3 one{1, 1, 1};
    for (int i = n - 2; i >= 0; --i) {
        const Object* c = chain[i];
        const bool turned = !(r.rotation == Quat{});
        Vec3 l = c->localPosition();
        if (!(r.scale == one)) l = {l.x * r.scale.x, l.y * r.scale.y, l.z * r.scale.z};
        r.position = r.position + (turned ? rotate(r.rotation, l) : l);
        r.rotation = turned ? r.rotation * c->localRotation() : c->localRotation();
        if (!(c->localScale() == one))
            r.scale = {r.scale.x * c->localScale().x, r.scale.y * c->localScale().y,
                       r.scale.z * c->localScale().z};
    }
    return r;
}

void buildShape(ColliderEntry& e, const Collider& c, Vec3 scale) {
    Vec3 s = absScale(scale);
    ShapeDims d;
    d.kind = static_cast<std::uint8_t>(c.kind());
    btCollisionShape* shape = nullptr;
    switch (c.kind()) {
        case Collider::Kind::Box: {
            Vec3 size = static_cast<const BoxCollider&>(c).size();
            d.half = {sane(size.x * s.x * 0.5f, 0.5f), sane(size.y * s.y * 0.5f, 0.5f),
                      sane(size.z * s.z * 0.5f, 0.5f)};
            shape = new btBoxShape(toBt(d.half));
            break;
        }
        case Collider::Kind::Sphere: {
            float r = static_cast<const SphereCollider&>(c).radius();
            d.radius = sane(r * std::max({s.x, s.y, s.z}), 0.5f);
            shape = new btSphereShape(d.radius);
            break;
        }
        case Collider::Kind::Capsule: {
            const auto& cap = static_cast<const CapsuleCollider&>(c);
            int axis = std::clamp(cap.axis(), 0, 2);
            float across = std::max(component(s, (axis + 1) % 3), component(s, (axis + 2) % 3));
            d.axis = static_cast<std::uint8_t>(axis);
            d.radius = sane(cap.radius() * across, 0.5f);
            float total = std::isfinite(cap.height()) ? std::fabs(cap.height()) : 2.0f;
            float segment = std::max(total * component(s, axis) - 2 * d.radius, 0.0f);
            d.halfSegment = segment * 0.5f;
            if (axis == 0)
                shape = new btCapsuleShapeX(d.radius, segment);
            else if (axis == 2)
                shape = new btCapsuleShapeZ(d.radius, segment);
            else
                shape = new btCapsuleShape(d.radius, segment);
            break;
        }
    }
    e.dims = d;
    e.center = c.center();
    e.offsetValid = false;
    e.shape.reset(shape);
    if (e.co) e.co->setCollisionShape(shape);
}

// Exact world bounds of the shape at shapePos/shapeRot, from its dimensions.
static void computeBounds(ColliderEntry& e) {
    const ShapeDims& d = e.dims;
    Vec3 c = e.shapePos;
    Vec3 ext;
    if (d.kind == static_cast<std::uint8_t>(Collider::Kind::Box)) {
        Vec3 x = rotate(e.shapeRot, {d.half.x, 0, 0});
        Vec3 y = rotate(e.shapeRot, {0, d.half.y, 0});
        Vec3 z = rotate(e.shapeRot, {0, 0, d.half.z});
        ext = {std::fabs(x.x) + std::fabs(y.x) + std::fabs(z.x),
               std::fabs(x.y) + std::fabs(y.y) + std::fabs(z.y),
               std::fabs(x.z) + std::fabs(y.z) + std::fabs(z.z)};
    } else {
        Vec3 u{};
        if (d.halfSegment > 0) {
            Vec3 axis{d.axis == 0 ? 1.0f : 0.0f, d.axis == 1 ? 1.0f : 0.0f,
                      d.axis == 2 ? 1.0f : 0.0f};
            u = rotate(e.shapeRot, axis * d.halfSegment);
        }
        ext = Vec3{std::fabs(u.x), std::fabs(u.y), std::fabs(u.z)} +
              Vec3{d.radius, d.radius, d.radius};
    }
    e.extent = ext;
    e.aabbMin = c - ext;
    e.aabbMax = c + ext;
}

void syncObject(ColliderEntry& e) {
    if (!e.coStale) return;
    e.co->setWorldTransform(btTransform(toBt(e.shapeRot), toBt(e.shapePos)));
    e.coStale = false;
}

void placeShape(ColliderEntry& e) {
    // The shape's world pose: the object pose with the (scaled) centre applied.
    Vec3 k = e.center;
    Vec3 s = e.pose.scale;
    e.shapeOffset = rotate(e.pose.rotation, {k.x * s.x, k.y * s.y, k.z * s.z});
    e.shapePos = e.pose.position + e.shapeOffset;
    e.shapeRot = e.pose.rotation;
    computeBounds(e);
    e.offsetValid = true;
    if (e.body) {
        // A dynamic body moved by code: the simulation continues from here.
        btTransform t(toBt(e.shapeRot), toBt(e.shapePos));
        e.co->setWorldTransform(t);
        e.co->setInterpolationWorldTransform(t);
        e.coStale = false;
    } else {
        // Static and kinematic objects only matter to Bullet when a dynamic body pairs with
        // them; the broadphase brings their transform up to date then (syncObject).
        e.coStale = true;
    }
}

void boundsFromSimulation(ColliderEntry& e) {
    e.offsetValid = false;
    const btTransform& t = e.co->getWorldTransform();
    e.shapePos = fromBt(t.getOrigin());
    e.shapeRot = fromBt(t.getRotation());
    computeBounds(e);
}

Pose objectPoseFromShape(const ColliderEntry& e, const Collider&, Vec3 shapePos, Quat shapeRot) {
    Vec3 k = e.center;
    Vec3 s = e.pose.scale;
    Pose p;
    p.rotation = shapeRot;
    p.position = shapePos - rotate(shapeRot, {k.x * s.x, k.y * s.y, k.z * s.z});
    p.scale = e.pose.scale;
    return p;
}

}  // namespace ck::physics_detail

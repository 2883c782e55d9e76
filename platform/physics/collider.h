// Colliders: the shapes through which objects touch each other and are found by ray casts and
// sphere overlaps.
//
// A collider takes part in physics while it is enabled and its object is active in the hierarchy
// (and the scene has a PhysicsWorld; see physics_world.h for when it must be added). Its body is
// the RigidBody on the same object, if any (kinematic or dynamic), else it is static.
// Sizes are in the object's local space: the object's world scale (the product of the local
// scales up the hierarchy, rotation ignored) scales them.
//
// A trigger reports contacts but never pushes anything; a solid collider also takes part in the
// collision response of dynamic bodies. Which pairs report is written in physics_world.h.
//
// Copies (clones) carry the settings but no physics object; one is made when the copy becomes
// active.
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ck {

class PhysicsWorld;
class RigidBody;
namespace physics_detail {
struct ColliderEntry;
class WorldImpl;
}  // namespace physics_detail

class Collider : public Component {
public:
    enum class Kind : std::uint8_t { Box, Sphere, Capsule };

    Collider(const Collider& other);
    ~Collider() override;

    Kind kind() const { return kind_; }
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool on);
    // Centre of the shape in the object's local space.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);

    // The RigidBody on the same object, or nullptr for a static collider.
    RigidBody* attachedRigidBody() const;
    // True while the collider is in a physics world (enabled, object active in the hierarchy).
    bool takesPart() const { return entry_ != nullptr; }
    // The number the world gave the collider when it first joined: queries and contact reports
    // are ordered by it. 0 before the first join.
    std::uint64_t joinId() const { return joinId_; }

    // Derived colliders that override these must call them.
    void onActivate() override;
    void onDeactivate() override;

protected:
    explicit Collider(Kind kind) : kind_(kind) {}
    // Tells the world that the shape's dimensions changed.
    void shapeChanged();

private:
    friend class PhysicsWorld;
    friend class physics_detail::WorldImpl;

    Kind kind_;
    bool trigger_ = false;
    Vec3 center_{};
    std::uint64_t joinId_ = 0;
    std::uint32_t leaves_ = 0;  // times it left the world: reports found before a leave lapse
    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderEntry* entry_ = nullptr;
};

// An oriented box; `size` is the full edge length along each local axis.
class BoxCollider : public Cloneable<BoxCollider, Collider> {
public:
    BoxCollider() : Cloneable(Kind::Box) {}
    explicit BoxCollider(Vec3 size, Vec3 center = {}) : Cloneable(Kind::Box), size_(size) {
        setCenter(center);
    }
    Vec3 size() const { return size_; }
    void setSize(Vec3 s);

private:
    Vec3 size_{1, 1, 1};
};

class SphereCollider : public Cloneable<SphereCollider, Collider> {
public:
    SphereCollider() : Cloneable(Kind::Sphere) {}
    explicit SphereCollider(float radius, Vec3 center = {})
        : Cloneable(Kind::Sphere), radius_(radius) {
        setCenter(center);
    }
    float radius() const { return radius_; }
    void setRadius(float r);

private:
    float radius_ = 0.5f;
};

// A capsule along one local axis (0 = x, 1 = y, 2 = z); `height` is the full length from tip to
// tip, caps included (a height below 2 × radius gives a sphere).
class CapsuleCollider : public Cloneable<CapsuleCollider, Collider> {
public:
    CapsuleCollider() : Cloneable(Kind::Capsule) {}
    CapsuleCollider(float radius, float height, Vec3 center = {}, int axis = 1)
        : Cloneable(Kind::Capsule), radius_(radius), height_(height), axis_(axis) {
        setCenter(center);
    }
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int axis() const { return axis_; }
    void setAxis(int axis);

private:
    float radius_ = 0.5f;
    float height_ = 2;
    int axis_ = 1;
};

}  // namespace ck

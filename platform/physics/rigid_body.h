// RigidBody: makes the colliders of its object move under physics, or marks them as moved by code.
//
// Three kinds of body, after the collider's point of view:
//   static     no RigidBody on the collider's object: the collider follows its object's transform
//              (which is expected to stay still, but moving it is allowed).
//   kinematic  isKinematic(): the object is moved by code (its transform); velocity is kept but
//              does not move it, gravity does not act.
//   dynamic    !isKinematic(): the physics world moves the object. Velocity and gravity act, the
//              body collides with every solid collider (see physics_world.h) and its pose is
//              written back to the object after each step (world pose -> setPosition/setRotation).
//
// A dynamic body is shaped by the first taking-part collider of its object (in component order);
// other colliders of that object follow the object like kinematic ones. A dynamic body without a
// taking-part collider still flies: it integrates its velocity (and gravity) but touches nothing.
// Switching isKinematic or useGravity at run time takes effect at the next physics step; the
// velocity set in between is kept (a ragdoll: setKinematic(false), setUseGravity(true), then a
// kick with setVelocity).
//
// Copies (clones) carry the settings and velocity but no physics object; one is made when the copy
// becomes active.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ck {

class PhysicsWorld;
namespace physics_detail {
struct BodyEntry;
class WorldImpl;
}  // namespace physics_detail

class RigidBody final : public Cloneable<RigidBody> {
public:
    RigidBody() = default;
    RigidBody(const RigidBody& other);
    ~RigidBody() override;

    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool on);
    bool useGravity() const { return gravity_; }
    void setUseGravity(bool on);
    // Mass in kilograms; values <= 0 or not finite read as 1 when the body is built.
    float mass() const { return mass_; }
    void setMass(float kg);

    // World-space linear velocity (units per second) and angular velocity (radians per second).
    // While the body is dynamic and simulated these read and write the simulation directly.
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);

    // True when a dynamic body has come to rest and the simulation has put it to sleep.
    bool isSleeping() const;

    // A prop (touchesMoving false) is a dynamic body that only the eye reads, such as a fallen
    // figure's limb: it collides with static colliders only (it lies on the ground) and passes
    // through every other body, kinematic or dynamic, so a heap of them costs no contacts and no
    // solver work, and reports no touches with moving things (triggers still see it). Set it
    // before the body joins the world; pairs found earlier are kept.
    bool touchesMoving() const { return touchesMoving_; }
    void setTouchesMoving(bool on) { touchesMoving_ = on; }

    void onActivate() override;
    void onDeactivate() override;

private:
    friend class PhysicsWorld;
    friend class physics_detail::WorldImpl;
    void settingsChanged();

    bool kinematic_ = false;
    bool gravity_ = true;
    float mass_ = 1;
    bool touchesMoving_ = true;
    Vec3 velocity_{};
    Vec3 angularVelocity_{};
    // Set while the physics world simulates this body (dynamic); cleared when it lets go.
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyEntry* entry_ = nullptr;
};

}  // namespace ck

// RigidBody component: settings, velocity, and telling the scene's physics world about them.
#include "platform/physics/rigid_body.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/world_impl.h"

namespace ck {

// Velocities come through the accessors, so copying a simulated body takes its current motion
// rather than the stored fields; world_ and entry_ keep their null defaults.
RigidBody::RigidBody(const RigidBody& other)
    : Cloneable(other),
      kinematic_(other.kinematic_),
      gravity_(other.gravity_),
      mass_(other.mass_),
      touchesMoving_(other.touchesMoving_),
      velocity_(other.velocity()),
      angularVelocity_(other.angularVelocity()) {}

RigidBody::~RigidBody() {
    if (world_) world_->forget(*this);
}

void RigidBody::setKinematic(bool on) {
    if (kinematic_ == on) return;
    kinematic_ = on;
    settingsChanged();
}

void RigidBody::setUseGravity(bool on) {
    if (gravity_ == on) return;
    gravity_ = on;
    settingsChanged();
}

// The value is stored as given, even when unusable. NaN never equals itself, so setting it
// repeatedly notifies each time.
void RigidBody::setMass(float kg) {
    if (mass_ == kg) return;
    mass_ = kg;
    settingsChanged();
}

// An inactive body only stores its settings. A kinematic one has no world_, so setKinematic(false)
// has to find the world through the scene.
void RigidBody::settingsChanged() {
    if (!isActive()) return;
    PhysicsWorld* w = world_ ? world_ : scene().system<PhysicsWorld>();
    if (w) w->changed(*this);
}

Vec3 RigidBody::velocity() const {
    return entry_ ? physics_detail::bodyVelocity(*entry_, velocity_) : velocity_;
}

// The field is written even with an entry, so both hold the new value.
void RigidBody::setVelocity(Vec3 v) {
    velocity_ = v;
    if (entry_) physics_detail::setBodyVelocity(*entry_, v);
}

Vec3 RigidBody::angularVelocity() const {
    return entry_ ? physics_detail::bodyAngularVelocity(*entry_, angularVelocity_)
                  : angularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (entry_) physics_detail::setBodyAngularVelocity(*entry_, w);
}

bool RigidBody::isSleeping() const {
    return entry_ && physics_detail::bodySleeping(*entry_);
}

// Without a PhysicsWorld in the scene nothing happens here; joinActive() can take the body in
// later.
void RigidBody::onActivate() {
    if (PhysicsWorld* w = scene().system<PhysicsWorld>()) w->join(*this);
}

// Same fallback as settingsChanged(): a body that is not simulated has a null world_, yet the
// scene's world must still hear that it leaves.
void RigidBody::onDeactivate() {
    PhysicsWorld* w = world_ ? world_ : scene().system<PhysicsWorld>();
    if (w) w->leave(*this);
}

}  // namespace ck

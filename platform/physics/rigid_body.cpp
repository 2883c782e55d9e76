// RigidBody component: settings, velocity, and joining and leaving the scene's physics world.
#include "platform/physics/rigid_body.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/world_impl.h"

namespace ck {

RigidBody::RigidBody(const RigidBody& other)
    : Cloneable(other),
      kinematic_(other.kinematic_),
      gravity_(other.gravity_),
      mass_(other.mass_),
      velocity_(other.velocity()),
      angularVelocity_(other.angularVelocity()) {}

RigidBody::~RigidBody() {
    if (world_) world_->leave(*this);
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

void RigidBody::setMass(float kg) {
    if (mass_ == kg) return;
    mass_ = kg;
    settingsChanged();
}

void RigidBody::settingsChanged() {
    if (world_) world_->changed(*this);
}

Vec3 RigidBody::velocity() const {
    if (entry_) return physics_detail::bodyVelocity(*entry_, velocity_);
    return velocity_;
}

void RigidBody::setVelocity(Vec3 v) {
    velocity_ = v;
    if (entry_) physics_detail::setBodyVelocity(*entry_, v);
}

Vec3 RigidBody::angularVelocity() const {
    if (entry_) return physics_detail::bodyAngularVelocity(*entry_, angularVelocity_);
    return angularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (entry_) physics_detail::setBodyAngularVelocity(*entry_, w);
}

bool RigidBody::isSleeping() const { return entry_ && physics_detail::bodySleeping(*entry_); }

void RigidBody::onActivate() {
    if (world_) return;
    world_ = scene().system<PhysicsWorld>();
    if (world_) world_->join(*this);
}

void RigidBody::onDeactivate() {
    if (world_) world_->leave(*this);
}

}  // namespace ck

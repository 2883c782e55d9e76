// Collider components: settings, and joining and leaving the scene's physics world.
#include "platform/physics/collider.h"

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"

namespace ck {

// world_, entry_, joinId_ and leaves_ keep their defaults: sharing entry_ would let two colliders
// give up the same entry.
Collider::Collider(const Collider& other)
    : Component(other), kind_(other.kind_), trigger_(other.trigger_), center_(other.center_) {}

Collider::~Collider() {
    // The world's entry points back at this collider, so it has to be given up before the collider
    // is gone.
    if (world_ && entry_) world_->leave(*this);
}

void Collider::setTrigger(bool on) {
    if (trigger_ == on) return;
    trigger_ = on;
    if (world_ && entry_) world_->changed(*this);
}

void Collider::setCenter(Vec3 c) {
    if (center_ == c) return;
    center_ = c;
    shapeChanged();
}

// Derived constructors get here through setCenter before any join; the guard then leaves it at
// storing the value.
void Collider::shapeChanged() {
    if (world_ && entry_) world_->changed(*this);
}

RigidBody* Collider::attachedRigidBody() const {
    return object().get<RigidBody>();
}

void Collider::onActivate() {
    // A repeated activation must not join twice.
    if (entry_) return;
    world_ = scene().system<PhysicsWorld>();
    if (world_) world_->join(*this);
}

void Collider::onDeactivate() {
    if (world_ && entry_) world_->leave(*this);
}

void BoxCollider::setSize(Vec3 s) {
    if (size() == s) return;
    size_ = s;
    shapeChanged();
}

void SphereCollider::setRadius(float r) {
    if (radius_ == r) return;
    radius_ = r;
    shapeChanged();
}

void CapsuleCollider::setRadius(float r) {
    if (radius_ == r) return;
    radius_ = r;
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    if (height_ == h) return;
    height_ = h;
    shapeChanged();
}

void CapsuleCollider::setAxis(int axis) {
    // Corrected before the comparison, so setAxis(7) on a capsule already along y returns early
    // and does not bother the world.
    if (axis < 0 || axis > 2) axis = 1;
    if (axis_ == axis) return;
    axis_ = axis;
    shapeChanged();
}

}  // namespace ck

// PhysicsWorld: the public face of the physics facility; WorldImpl does the work.
#include "platform/physics/physics_world.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/world_impl.h"

namespace ck {

// WorldImpl receives a reference to a world still under construction: impl_ is not set until
// make_unique returns, so its constructor must not call back into this object's forwarding
// methods.
PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<physics_detail::WorldImpl>(*this)) {}
// Defaulted here because destroying the unique_ptr needs the complete WorldImpl, which the header
// only forward-declares.
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::simulate(float step) {
    impl_->simulate(step);
}
// Component code runs from here through onTouch, after simulate() has finished the step and
// written the poses back.
void PhysicsWorld::afterStep() {
    impl_->dispatch();
}

std::vector<RayHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance) const {
    return impl_->raycastAll(origin, direction, maxDistance);
}
std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius) const {
    return impl_->overlapSphere(center, radius);
}
void PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                              std::vector<RayHit>& hits) const {
    impl_->raycastAll(origin, direction, maxDistance, hits);
}
void PhysicsWorld::overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out) const {
    impl_->overlapSphere(center, radius, out);
}

// Queries push nothing themselves, so call this first when one must see an object moved since the
// last step.
void PhysicsWorld::syncTransforms() {
    impl_->pushMoved();
}
void PhysicsWorld::joinActive(Scene& scene) {
    impl_->joinActive(scene);
}

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity();
}
void PhysicsWorld::setGravity(Vec3 g) {
    impl_->setGravity(g);
}

bool PhysicsWorld::propsSimulated() const {
    return impl_->propsSimulated();
}
void PhysicsWorld::setPropsSimulated(bool on) {
    impl_->setPropsSimulated(on);
}

std::size_t PhysicsWorld::colliderCount() const {
    return impl_->colliderCount();
}
std::size_t PhysicsWorld::dynamicBodyCount() const {
    return impl_->dynamicBodyCount();
}
std::size_t PhysicsWorld::contactPairCount() const {
    return impl_->pairCount();
}

// Private from here down: Collider and RigidBody reach these as friends to report their own
// joining, leaving and changes, while other code brings objects in through joinActive().
void PhysicsWorld::join(Collider& c) {
    impl_->join(c);
}
void PhysicsWorld::leave(Collider& c) {
    impl_->leave(c);
}
void PhysicsWorld::changed(Collider& c) {
    impl_->changed(c);
}
void PhysicsWorld::join(RigidBody& b) {
    impl_->join(b);
}
void PhysicsWorld::leave(RigidBody& b) {
    impl_->leave(b);
}
void PhysicsWorld::forget(RigidBody& b) {
    impl_->forget(b);
}
void PhysicsWorld::changed(RigidBody& b) {
    impl_->changed(b);
}

}  // namespace ck

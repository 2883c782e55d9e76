// PhysicsWorld: the public face of the physics facility; the work is done by WorldImpl.
#include "platform/physics/physics_world.h"

#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/world_impl.h"

namespace ck {

namespace physics_detail {
class WorldImpl {};
Vec3 bodyVelocity(const BodyEntry&, Vec3 stored) { return stored; }
Vec3 bodyAngularVelocity(const BodyEntry&, Vec3 stored) { return stored; }
void setBodyVelocity(BodyEntry&, Vec3) {}
void setBodyAngularVelocity(BodyEntry&, Vec3) {}
bool bodySleeping(const BodyEntry&) { return false; }
}  // namespace physics_detail

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<physics_detail::WorldImpl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::simulate(float) {}
void PhysicsWorld::afterStep() {}
std::vector<RayHit> PhysicsWorld::raycastAll(Vec3, Vec3, float) const { return {}; }
std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3, float) const { return {}; }
void PhysicsWorld::syncTransforms() {}
void PhysicsWorld::joinActive(Scene&) {}
Vec3 PhysicsWorld::gravity() const { return {0, -9.81f, 0}; }
void PhysicsWorld::setGravity(Vec3) {}
std::size_t PhysicsWorld::colliderCount() const { return 0; }
std::size_t PhysicsWorld::dynamicBodyCount() const { return 0; }
std::size_t PhysicsWorld::contactPairCount() const { return 0; }
void PhysicsWorld::join(Collider&) {}
void PhysicsWorld::leave(Collider&) {}
void PhysicsWorld::changed(Collider&) {}
void PhysicsWorld::join(RigidBody&) {}
void PhysicsWorld::leave(RigidBody& b) { b.world_ = nullptr; }
void PhysicsWorld::changed(RigidBody&) {}

}  // namespace ck

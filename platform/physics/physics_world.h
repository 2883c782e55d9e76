// PhysicsWorld: the scene's physics facility (on Bullet): steps dynamic bodies, reports contacts,
// answers ray casts and sphere overlaps.
//
// Add it before objects with colliders become active:  scene.addSystem<ck::PhysicsWorld>();
// colliders and bodies join it when they activate (a world added later can take in the ones
// already active with joinActive(scene)).
//
// Each physics step (simulate): the world poses of static and kinematic colliders' objects that
// moved are pushed to the simulation, dynamic bodies advance one fixed step (gravity 9.81 down by
// default), and their poses are written back to their objects, parents before children. Then
// (afterStep) the contact reports go out. With no dynamic body the solver does not run at all.
//
// Which pairs report (and which collide):
//   - a trigger reports with every other taking-part collider it touches, whatever the bodies
//     (static, kinematic or dynamic; trigger or solid);
//   - a dynamic body's solid collider collides with, and reports with, every solid collider it
//     touches (static, kinematic or dynamic), except other dynamic bodies under the same root
//     object (the limbs of one ragdoll do not push each other apart). Static and kinematic
//     colliders do not give way; a kinematic one moving into a body at rest wakes it;
//   - two solid colliders that are both static or kinematic never pair: they do not collide and
//     do not report. So a walking enemy (kinematic solid capsule) reaches the castle through the
//     castle's trigger collider, and thousands of enemies cost no pairs among themselves. (Give
//     enemies solid colliders and the castle the trigger: every trigger is tested against what it
//     overlaps each step, so thousands of triggers would cost thousands of tests.)
//   - colliders of the same object never pair.
// "Touching" means overlapping or in contact (closer than 1 cm for solid contacts).
//
// Reports: for every touching pair, every component of each side's object gets
// onTouch(the other side's collider), once per step, both sides. Pairs go out in order of the
// colliders' join ids (the lower id of the pair first, then the higher); within a pair the side
// with the lower id hears first. The pairs are a snapshot taken at the end of the simulation; a
// collider that stops taking part during the dispatch (disabled, its object deactivated) gets no
// further report in that step, even if it comes back, and no report about it goes out either.
// Every component of the object hears, enabled or not.
//
// Queries see every collider that takes part at the moment of the call, triggers included, at the
// pose pushed by the last step (or at the pose it had when it joined; syncTransforms() pushes
// moved objects at once). The Collider pointers they return stay valid until the end of the
// frame: nothing is freed earlier.
//
// Main thread only.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/scene.h"

namespace ck {

class Collider;
class RigidBody;
namespace physics_detail {
class WorldImpl;
}

struct RayHit {
    Collider* collider = nullptr;
    Vec3 point{};        // where the ray enters the collider
    Vec3 normal{};       // surface normal there, pointing out of the collider
    float distance = 0;  // from the ray origin, along the (normalised) direction
};

class PhysicsWorld : public LoopSystem {
public:
    PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld() override;

    // --- the loop ---
    void simulate(float step) override;
    void afterStep() override;

    // --- queries ---
    // Every collider the ray meets within maxDistance (an infinite distance is allowed), nearest
    // first (ties by join id). A ray that starts inside a collider does not hit that collider.
    // A zero or non-finite direction, or a negative distance, meets nothing.
    std::vector<RayHit> raycastAll(
        Vec3 origin, Vec3 direction,
        float maxDistance = std::numeric_limits<float>::infinity()) const;
    // Every collider that overlaps or touches the sphere, in join order (oldest collider first).
    std::vector<Collider*> overlapSphere(Vec3 center, float radius) const;
    // The same answers, written into a list the caller keeps from call to call: it is cleared
    // first and its storage reused, so a steady caller allocates nothing.
    void raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                    std::vector<RayHit>& hits) const;
    void overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out) const;

    // Pushes the poses of static and kinematic colliders' objects that moved since the last step.
    void syncTransforms();
    // Adds every collider and body of the scene that should take part and is not in the world yet.
    void joinActive(Scene& scene);

    Vec3 gravity() const;
    void setGravity(Vec3 g);

    // Props (RigidBody::touchesMoving false) are bodies that only the eye reads. Where nothing
    // draws them (a headless run) they are work nobody sees: with props not simulated, a prop that
    // would be simulated (not kinematic) takes no part at all. It stays where it is, its velocity
    // is kept but does not move it, and its colliders are neither simulated nor found by queries
    // or triggers, until the body is kinematic (or gone) again. Set it before any prop joins the
    // world; the default is simulated.
    bool propsSimulated() const;
    void setPropsSimulated(bool on);

    // --- diagnostics ---
    std::size_t colliderCount() const;
    std::size_t dynamicBodyCount() const;
    // Touching pairs found by the last step.
    std::size_t contactPairCount() const;

private:
    friend class Collider;
    friend class RigidBody;
    void join(Collider& c);
    void leave(Collider& c);
    void changed(Collider& c);
    void join(RigidBody& b);
    void leave(RigidBody& b);
    void forget(RigidBody& b);
    void changed(RigidBody& b);

    std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace ck

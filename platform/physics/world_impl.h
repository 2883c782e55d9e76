// Internal to platform/physics: the physics world's bookkeeping, shared by its source files.
//
// No Bullet header here (Bullet stays inside the .cpp files): Bullet types appear only as
// forward-declared pointers, owned through BtPtr whose deleter lives in bullet_objects.cpp.
//
// Layout of the world:
//   - one ColliderEntry per taking-part collider. Every entry is a leaf of one bounding-volume
//     tree (TreeBroadphase) that serves ray casts, sphere overlaps, trigger overlaps and the
//     pairs of dynamic bodies. Static and kinematic entries have a plain Bullet collision object
//     that is never added to the Bullet dynamics world: nothing in Bullet iterates them.
//   - one BodyEntry per active dynamic RigidBody: a Bullet rigid body in the dynamics world,
//     shaped by its primary collider (whose entry then owns the rigid body as its object).
//   - the dynamics world's broadphase is the TreeBroadphase: it pairs each dynamic body with the
//     solid entries its box overlaps and never pairs two static/kinematic entries.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/pose_follower.h"
#include "platform/physics/world_pose.h"

class btCollisionShape;
class btCollisionObject;
class btRigidBody;
class btDiscreteDynamicsWorld;
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btSequentialImpulseConstraintSolver;
class btBroadphaseInterface;
struct btBroadphaseProxy;

namespace ck {
class Collider;
class PhysicsWorld;
class Object;
class RigidBody;
class Scene;
struct RayHit;
}  // namespace ck

namespace ck::physics_detail {

class TreeBroadphase;

struct BulletDelete {
    void operator()(btCollisionShape* p) const;
    void operator()(btCollisionObject* p) const;
    void operator()(btDiscreteDynamicsWorld* p) const;
    void operator()(btDefaultCollisionConfiguration* p) const;
    void operator()(btCollisionDispatcher* p) const;
    void operator()(btSequentialImpulseConstraintSolver* p) const;
    void operator()(TreeBroadphase* p) const;
};
template <class T>
using BtPtr = std::unique_ptr<T, BulletDelete>;

enum class Motion : std::uint8_t { Static, Kinematic, Dynamic };
// Kinematic when its object has an active RigidBody, else static (a dynamic body's own collider
// is marked Dynamic when the body is built).
Motion motionFor(const Collider& c);

struct BodyEntry;

// World-space dimensions of a collider's shape (scale applied).
struct ShapeDims {
    std::uint8_t kind = 0;  // Collider::Kind
    std::uint8_t axis = 1;  // capsule axis
    Vec3 half{};            // box half extents
    float radius = 0;       // sphere and capsule radius
    float halfSegment = 0;  // capsule: half the distance between the cap centres
};

// Cache-line aligned, with what the per-step pose push reads and writes first: a walker's move
// (position only) touches the first three lines. It follows its object's pose: the slot of its
// mark is its index in WorldImpl::colliders.
struct alignas(64) ColliderEntry : PoseFollower {
    Object* object = nullptr;
    BodyEntry* body = nullptr;  // the dynamic body this collider shapes, if any
    Pose pose;                  // object pose last pushed to (or written from) the simulation
    // What placeShape worked out from the rotation and scale: the centre's offset from the
    // object and the half size of the bounds. A move that only translates reuses them.
    Vec3 shapeOffset{}, extent{};
    Vec3 shapePos{};              // world position of the shape (object pose with the centre)
    Vec3 aabbMin{}, aabbMax{};    // exact world bounds of the shape
    Vec3 fatMin{}, fatMax{};      // the tree leaf's (fattened) box: moves inside it skip the tree
    std::uint64_t movedStep = 0;  // step in which the pose last changed
    bool coStale = true;  // co's transform lags shapePos/shapeRot (static and kinematic only)
    bool offsetValid = false;  // shapeOffset and extent belong to pose
    Quat shapeRot{};           // world rotation of the shape
    Vec3 center{};             // the collider's centre, kept here for the per-step loop
    ShapeDims dims;
    btBroadphaseProxy* proxy = nullptr;  // tree leaf, owned by the TreeBroadphase

    Collider* collider = nullptr;
    std::uint64_t id = 0;
    Motion motion = Motion::Static;
    bool trigger = false;
    int triggerSlot = -1;  // index in WorldImpl::triggers while a trigger
    BtPtr<btCollisionShape> shape;
    BtPtr<btCollisionObject> co;  // a plain object, or the body's btRigidBody
    std::uint64_t plainSince = 0;  // step in which it last became a plain (non-dynamic) object
    // The exact test against a trigger, kept (see WorldImpl::touchesTrigger).
    std::uint64_t memoTrigger = 0;  // join id of that trigger; 0: none
    std::uint64_t memoStep = 0;
    bool memoTouch = false;
};

struct BodyEntry {
    RigidBody* body = nullptr;
    Object* object = nullptr;
    std::size_t slot = 0;
    int depth = 0;      // hierarchy depth: poses are written parents first
    bool dirty = true;  // needs (re)building at the next step
    ColliderEntry* primary = nullptr;
    btRigidBody* rb = nullptr;  // in the dynamics world; owned by primary->co
    Pose pose;                  // object pose last written
    // A body without a collider touches nothing, so it needs no solver: the world moves it
    // itself (bodies.cpp, moveBare) and Bullet never sees it.
    bool bare = false;
    Vec3 velocity{}, angularVelocity{};
    Vec3 position{};  // where it is (world), kept apart from the object's pose as Bullet keeps it
    Quat rotation{};
    float still = 0;  // seconds below the sleeping speeds
    bool sleeping = false;
    bool built() const { return rb || bare; }
};

// A touching pair while a step's pairs are collected: ids of a and b, a's the lower.
struct FoundPair {
    std::uint64_t ida, idb;
    ColliderEntry* a;
    ColliderEntry* b;
};

// One touching pair, as dispatched: a has the lower join id.
struct ContactPair {
    Collider* a = nullptr;
    Collider* b = nullptr;
    std::uint32_t leavesA = 0, leavesB = 0;  // leave counts when the pair was found
};

// --- tree broadphase (tree_broadphase.cpp) ---
BtPtr<TreeBroadphase> makeTreeBroadphase();
btBroadphaseInterface* asBroadphase(TreeBroadphase& t);
// The entry's leaf joins the tree before the tree is next read or changed (see flush()).
void treeInsert(TreeBroadphase& t, ColliderEntry& e);
// Bullet keeps contacts up to this distance; pairs must exist a little before shapes touch.
constexpr float kPairSlack = 0.04f;
// Moves the entry's leaf to its new bounds (moved by `motion`) when they left its fattened box.
void treeMoveLeaf(TreeBroadphase& t, ColliderEntry& e, Vec3 motion);
// Most moves stay inside the fattened leaf: decided here, inline, where the new bounds were just
// worked out, without touching the tree.
inline void treeUpdate(TreeBroadphase& t, ColliderEntry& e, Vec3 motion) {
    const float s = kPairSlack;
    if (e.aabbMin.x - s >= e.fatMin.x && e.aabbMin.y - s >= e.fatMin.y &&
        e.aabbMin.z - s >= e.fatMin.z && e.aabbMax.x + s <= e.fatMax.x &&
        e.aabbMax.y + s <= e.fatMax.y && e.aabbMax.z + s <= e.fatMax.z)
        return;
    treeMoveLeaf(t, e, motion);
}
void treeRemove(TreeBroadphase& t, ColliderEntry& e, btCollisionDispatcher* dispatcher);
// Drops every dynamics pair that involves the entry (its Bullet object is about to change).
void treeForgetPairs(TreeBroadphase& t, ColliderEntry& e, btCollisionDispatcher* dispatcher);
// Points the entry's tree proxy at its (new) Bullet object.
void treeRetarget(ColliderEntry& e);
// Entries whose tree box overlaps the box / meets the segment (unordered, may contain extras).
void treeQueryBox(TreeBroadphase& t, Vec3 min, Vec3 max, std::vector<ColliderEntry*>& out);
void treeQuerySegment(TreeBroadphase& t, Vec3 from, Vec3 to, std::vector<ColliderEntry*>& out);
// Bounds of everything in the tree; false when it is empty.
bool treeBounds(const TreeBroadphase& t, Vec3& min, Vec3& max);
void treeSetStep(TreeBroadphase& t, std::uint64_t step);

// --- shapes and narrow phase (bullet_objects.cpp, narrow_phase.cpp) ---
// Builds the entry's shape for the collider's settings at the given scale.
void buildShape(ColliderEntry& e, const Collider& c, Vec3 scale);
// Recomputes shapePos/shapeRot and the bounds from e.pose (a dynamic body's Bullet object moves
// there at once; other objects when a dynamic body pairs with them).
void placeShape(ColliderEntry& e);
// The same for a static or kinematic entry whose pose has only moved since the last placeShape
// (rotation and scale unchanged): the same numbers, without the rotations.
inline void moveShape(ColliderEntry& e) {
    e.shapePos = e.pose.position + e.shapeOffset;
    e.aabbMin = e.shapePos - e.extent;
    e.aabbMax = e.shapePos + e.extent;
    e.coStale = true;
}
// The object pose for a shape pose (inverse of placeShape's centre offset).
Pose objectPoseFromShape(const ColliderEntry& e, const Collider& c, Vec3 shapePos, Quat shapeRot);
// Recomputes shapePos/shapeRot and the bounds from the Bullet object's current transform.
void boundsFromSimulation(ColliderEntry& e);
// Brings a static or kinematic entry's Bullet object to shapePos/shapeRot.
void syncObject(ColliderEntry& e);
bool shapesTouch(const ColliderEntry& a, const ColliderEntry& b);
bool sphereTouches(const ColliderEntry& e, Vec3 center, float radius);
// Ray origin + t * dir (dir of unit length) against one shape: the first t in [0, maxT] at which
// it enters the shape, and the outward normal there. A ray starting inside does not hit.
bool rayHit(const ColliderEntry& e, Vec3 origin, Vec3 dir, float maxT, float& t, Vec3& normal);

// --- settling (bodies.cpp, world_impl.cpp) ---
// Bullet's default is 10 passes; the bodies of this world are props nothing else reads.
constexpr int kSolverIterations = 4;
// A body counts as still below Bullet's own speeds (0.8 units/s, 1 radian/s) and sleeps after
// kSettleSeconds of stillness instead of Bullet's 2 s. The wait stays longer than the time a
// kicked limb hangs below that speed at the top of its flight (2 x 0.8 / 9.81 = 0.16 s), so
// nothing falls asleep in mid-air.
constexpr float kSettleSeconds = 0.3f;

// --- body velocity (bodies.cpp) ---
Vec3 bodyVelocity(const BodyEntry& b, Vec3 stored);
Vec3 bodyAngularVelocity(const BodyEntry& b, Vec3 stored);
void setBodyVelocity(BodyEntry& b, Vec3 v);
void setBodyAngularVelocity(BodyEntry& b, Vec3 w);
bool bodySleeping(const BodyEntry& b);

class WorldImpl {
public:
    explicit WorldImpl(PhysicsWorld& owner);
    ~WorldImpl();
    WorldImpl(const WorldImpl&) = delete;
    WorldImpl& operator=(const WorldImpl&) = delete;

    // membership (world_impl.cpp)
    void join(Collider& c);
    void leave(Collider& c);
    void changed(Collider& c);
    void join(RigidBody& b);
    void leave(RigidBody& b);
    void changed(RigidBody& b);
    // The body is being freed: let go without looking at its object.
    void forget(RigidBody& b);
    void joinActive(Scene& scene);

    // stepping (world_impl.cpp, bodies.cpp)
    void simulate(float step);
    void pushMoved();
    // Brings a static or kinematic entry to its object's pose, if that moved.
    void pushEntry(ColliderEntry& e);
    void rebuildBodies();
    void teleportMoved();
    void writeBack(float step);
    void moveBare(BodyEntry& b, float step);
    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);
    bool propsSimulated() const { return propsSimulated_; }
    void setPropsSimulated(bool on) { propsSimulated_ = on; }
    // Whether the world moves the body: dynamic, and not a prop left out by
    // setPropsSimulated(false).
    bool simulates(const RigidBody& r) const;
    // The object's active body is a prop left out of the world.
    bool leftOut(const Object& o) const;

    // contacts (contacts.cpp)
    void collectPairs();
    bool touchesTrigger(const ColliderEntry& t, ColliderEntry& c) const;
    void dispatch();

    // queries (queries.cpp)
    std::vector<RayHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance) const;
    std::vector<Collider*> overlapSphere(Vec3 center, float radius) const;
    // The same, into a list the caller keeps (cleared first, its storage reused).
    void raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                    std::vector<RayHit>& hits) const;
    void overlapSphere(Vec3 center, float radius, std::vector<Collider*>& out) const;

    std::size_t colliderCount() const { return colliders_.size(); }
    std::size_t dynamicBodyCount() const { return bodies_.size(); }
    std::size_t pairCount() const { return pairs_.size(); }

private:
    // Entries of bodies that left, cleared, for the next ones that join (projectiles and limbs
    // join every few frames): the list only grows to the most bodies there were at once.
    std::vector<std::unique_ptr<BodyEntry>> spareBodies_;
    void reclassify(Object& o);
    // Takes the object's colliders out while its body is left out, and back in after.
    void followLeftOut(Object& o);
    void setMotion(ColliderEntry& e, Motion m);
    void createBody(RigidBody& r);
    void destroyBody(BodyEntry& b, bool freeing = false);
    void dropBody(BodyEntry& b, bool freeing = false);
    void buildBody(BodyEntry& b);
    void makePlainObject(ColliderEntry& e);
    void applyBodySettings(BodyEntry& b);
    void sortBodies();

    PhysicsWorld& owner_;
    Vec3 gravity_{0, -9.81f, 0};
    std::uint64_t nextId_ = 1;
    std::uint64_t step_ = 0;
    bool bodiesUnsorted_ = false;
    bool propsSimulated_ = true;
    std::vector<std::unique_ptr<ColliderEntry>> colliders_;
    // One bit per entry of colliders_, set when its object (or an ancestor) moved: the step
    // brings only those up to date.
    std::vector<std::uint64_t> moveMarks_;
    // The scene of the colliders, which notes the objects that move once the first one joins.
    Scene* scene_ = nullptr;
    std::vector<Object*> movedScratch_;
    std::vector<std::uint32_t> markedScratch_;
    std::vector<ColliderEntry*> triggers_;
    std::vector<std::unique_ptr<BodyEntry>> bodies_;
    std::vector<ContactPair> pairs_;
    // Storage kept from step to step, so that a steady step allocates nothing.
    mutable std::vector<ColliderEntry*> scratch_;
    mutable std::vector<std::pair<std::uint64_t, Collider*>> overlapScratch_;
    std::vector<FoundPair> foundScratch_;
    std::vector<ContactPair> snapshotScratch_;

    BtPtr<btDefaultCollisionConfiguration> config_;
    BtPtr<btCollisionDispatcher> dispatcher_;
    BtPtr<TreeBroadphase> tree_;
    BtPtr<btSequentialImpulseConstraintSolver> solver_;
    BtPtr<btDiscreteDynamicsWorld> dynamics_;
};

}  // namespace ck::physics_detail

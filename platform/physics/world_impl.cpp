// WorldImpl: which colliders take part, and the physics step (push moved poses, step the bodies,
// write their poses back, find the touching pairs).
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/world_impl.h"

namespace ck::physics_detail {

namespace {

bool isProp(const ColliderEntry& e) {
    return e.body && !e.body->body->touchesMoving();
}

// Keeps props (RigidBody::touchesMoving false) away from everything but static colliders. Bullet
// asks before it files a new pair of the broadphase.
struct PropFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const auto* ea = static_cast<const ColliderEntry*>(
            static_cast<btCollisionObject*>(a->m_clientObject)->getUserPointer());
        const auto* eb = static_cast<const ColliderEntry*>(
            static_cast<btCollisionObject*>(b->m_clientObject)->getUserPointer());
        if (!ea || !eb) return true;
        if (isProp(*ea)) return eb->motion == Motion::Static;
        if (isProp(*eb)) return ea->motion == Motion::Static;
        return true;
    }
};
// Holds no state; Bullet wants a pointer it can keep.
PropFilter propFilter;

}  // namespace

WorldImpl::WorldImpl(PhysicsWorld& owner) : owner_(owner) {
    // Bullet's default pools hold 4,096 manifolds and algorithms, made (and written) up front:
    // a millisecond of every start. The game's handful of dynamic bodies needs far fewer; past a
    // pool's end Bullet takes memory from the heap, so a bigger field only allocates more.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    config_.reset(new btDefaultCollisionConfiguration(pools));
    dispatcher_.reset(new btCollisionDispatcher(config_.get()));
    tree_ = makeTreeBroadphase();
    solver_.reset(new btSequentialImpulseConstraintSolver);
    dynamics_.reset(new btDiscreteDynamicsWorld(dispatcher_.get(), asBroadphase(*tree_),
                                                solver_.get(), config_.get()));
    dynamics_->setGravity(btVector3(gravity_.x, gravity_.y, gravity_.z));
    // Bodies at rest keep their boxes; the world holds only dynamic bodies anyway.
    dynamics_->setForceUpdateAllAabbs(false);
    // The dynamic bodies are loose props (a fallen enemy's limbs) whose poses only the eye reads:
    // a few solver passes keep them out of the ground and out of each other well enough.
    dynamics_->getSolverInfo().m_numIterations = kSolverIterations;
    asBroadphase(*tree_)->getOverlappingPairCache()->setOverlapFilterCallback(&propFilter);
}

WorldImpl::~WorldImpl() {
    for (auto& b : bodies_) {
        if (b->rb) dynamics_->removeRigidBody(b->rb);
        b->rb = nullptr;
        b->body->world_ = nullptr;
        b->body->entry_ = nullptr;
    }
    for (auto& e : colliders_) {
        treeRemove(*tree_, *e, dispatcher_.get());
        e->collider->entry_ = nullptr;
        e->collider->world_ = nullptr;
    }
    colliders_.clear();
    bodies_.clear();
}

// ---------------------------------------------------------------- colliders

Motion motionFor(const Collider& c) {
    const RigidBody* rb = c.object().get<RigidBody>();
    return rb && rb->isActive() ? Motion::Kinematic : Motion::Static;
}

void WorldImpl::makePlainObject(ColliderEntry& e) {
    BtPtr<btCollisionObject> co(new btCollisionObject);
    co->setCollisionShape(e.shape.get());
    co->setUserPointer(&e);
    // Never simulated itself: Bullet treats it as fixed in contacts and never wakes it.
    co->setActivationState(ISLAND_SLEEPING);
    e.co = std::move(co);
    e.coStale = true;
    e.plainSince = step_;
    setMotion(e, e.motion == Motion::Dynamic ? Motion::Kinematic : e.motion);
    if (e.proxy) treeRetarget(e);
}

void WorldImpl::setMotion(ColliderEntry& e, Motion m) {
    e.motion = m;
    if (m == Motion::Dynamic) return;  // the rigid body's own flags
    int flags = m == Motion::Static ? btCollisionObject::CF_STATIC_OBJECT
                                    : btCollisionObject::CF_KINEMATIC_OBJECT;
    if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    e.co->setCollisionFlags(flags);
}

void WorldImpl::join(Collider& c) {
    if (c.entry_ || leftOut(c.object())) return;
    auto owned = std::make_unique<ColliderEntry>();
    ColliderEntry& e = *owned;
    e.collider = &c;
    e.object = &c.object();
    if (c.joinId_ == 0) c.joinId_ = nextId_++;
    e.id = c.joinId_;
    e.trigger = c.trigger_;
    e.slot = colliders_.size();
    e.pose = worldPose(*e.object);
    e.motion = motionFor(c);
    buildShape(e, c, e.pose.scale);
    makePlainObject(e);
    placeShape(e);
    treeInsert(*tree_, e);
    e.movedStep = step_;
    if (e.trigger) {
        e.triggerSlot = static_cast<int>(triggers_.size());
        triggers_.push_back(&e);
    }
    c.entry_ = &e;
    c.world_ = &owner_;
    colliders_.push_back(std::move(owned));
    // It may be the first collider of a dynamic body: the body is reshaped at the next step.
    if (RigidBody* rb = e.object->get<RigidBody>(); rb && rb->entry_) rb->entry_->dirty = true;
}

static void removeTrigger(std::vector<ColliderEntry*>& list, ColliderEntry& e) {
    if (e.triggerSlot < 0) return;
    ColliderEntry* last = list.back();
    list[static_cast<std::size_t>(e.triggerSlot)] = last;
    last->triggerSlot = e.triggerSlot;
    list.pop_back();
    e.triggerSlot = -1;
}

void WorldImpl::leave(Collider& c) {
    ColliderEntry* e = c.entry_;
    if (!e) return;
    if (BodyEntry* b = e->body) {
        // The body loses its shape; it is rebuilt (from another collider or none) next step.
        b->body->velocity_ = bodyVelocity(*b, b->body->velocity_);
        b->body->angularVelocity_ = bodyAngularVelocity(*b, b->body->angularVelocity_);
        dynamics_->removeRigidBody(b->rb);
        b->rb = nullptr;
        b->primary = nullptr;
        b->dirty = true;
        e->body = nullptr;
    }
    treeRemove(*tree_, *e, dispatcher_.get());
    removeTrigger(triggers_, *e);
    std::size_t slot = e->slot;
    if (slot + 1 != colliders_.size()) {
        colliders_[slot] = std::move(colliders_.back());
        colliders_[slot]->slot = slot;
    }
    colliders_.pop_back();  // frees the entry
    c.entry_ = nullptr;
    ++c.leaves_;
}

void WorldImpl::changed(Collider& c) {
    ColliderEntry* e = c.entry_;
    if (!e) return;
    treeForgetPairs(*tree_, *e, dispatcher_.get());
    if (e->trigger != c.trigger_) {
        e->trigger = c.trigger_;
        if (e->trigger) {
            e->triggerSlot = static_cast<int>(triggers_.size());
            triggers_.push_back(e);
        } else {
            removeTrigger(triggers_, *e);
        }
    }
    buildShape(*e, c, e->pose.scale);
    if (e->body) {
        e->body->dirty = true;
        int flags = e->co->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (e->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        e->co->setCollisionFlags(flags);
    } else {
        setMotion(*e, e->motion);
    }
    Vec3 old = e->shapePos;
    placeShape(*e);
    treeUpdate(*tree_, *e, e->shapePos - old);
    e->movedStep = step_;
}

void WorldImpl::reclassify(Object& o) {
    for (const auto& comp : o.components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c || !c->entry_ || c->entry_->body) continue;
        setMotion(*c->entry_, motionFor(*c));
    }
}

void WorldImpl::joinActive(Scene& scene) {
    std::vector<Object*> stack;
    for (auto it = scene.roots().rbegin(); it != scene.roots().rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        if (!o->activeInHierarchy()) continue;
        for (const auto& comp : o->components()) {
            if (!comp->isActive()) continue;
            if (auto* c = dynamic_cast<Collider*>(comp.get())) join(*c);
            if (auto* b = dynamic_cast<RigidBody*>(comp.get())) join(*b);
        }
        for (std::size_t i = o->childCount(); i-- > 0;) stack.push_back(&o->child(i));
    }
}

// ---------------------------------------------------------------- the step

namespace {

// How many entries ahead the pose push asks for an object's pose, then for its parent's (read
// from the object, whose line the first ask brought in). The entries themselves are not asked
// for: made one after another as colliders join, they lie in order well enough for the
// processor's own prefetching, and asking for them too made a compact field slower.
constexpr std::size_t kAheadObject = 8, kAheadParent = 4;

}  // namespace

void WorldImpl::pushMoved() {
    // The objects are scattered over the heap (a clone's parts among its components) and every
    // one is visited each step, so the loop asks for the next ones' poses while it works on this.
    const std::size_t n = colliders_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + kAheadObject < n) colliders_[i + kAheadObject]->object->prefetchPose();
        if (i + kAheadParent < n)
            if (const Object* parent = colliders_[i + kAheadParent]->object->parent())
                parent->prefetchPose();

        ColliderEntry& e = *colliders_[i];
        if (e.body) continue;  // dynamic: the simulation owns the pose
        Pose p = worldPose(*e.object);
        if (p == e.pose) continue;
        bool rescaled = !(p.scale == e.pose.scale);
        bool moveOnly = !rescaled && p.rotation == e.pose.rotation && e.offsetValid;
        e.pose = p;
        if (rescaled) {
            treeForgetPairs(*tree_, e, dispatcher_.get());
            buildShape(e, *e.collider, p.scale);
        }
        Vec3 old = e.shapePos;
        if (moveOnly)
            moveShape(e);
        else
            placeShape(e);
        treeUpdate(*tree_, e, e.shapePos - old);
        e.movedStep = step_;
    }
}

void WorldImpl::simulate(float step) {
    ++step_;
    treeSetStep(*tree_, step_);
    rebuildBodies();
    pushMoved();
    if (!bodies_.empty()) {
        teleportMoved();
        // The dynamics world holds only the bodies with a collider.
        if (dynamics_->getNumCollisionObjects() > 0) dynamics_->stepSimulation(step, 0, step);
        writeBack(step);
    }
    collectPairs();
}

}  // namespace ck::physics_detail

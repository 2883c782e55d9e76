// WorldImpl: which colliders take part, and the physics step (push moved poses, step the bodies,
// write their poses back, find the touching pairs).
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>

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
        e->object->removeFollower(*e);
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
    // The simulation no longer owns its pose: the next step compares it with the object's.
    if (e.marks()) e.poseMoved();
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
    const std::size_t slot = colliders_.size();
    if (moveMarks_.size() <= slot >> 6) moveMarks_.push_back(0);
    e.followInto(moveMarks_, slot);
    if (!scene_) {
        scene_ = &c.scene();
        scene_->trackMoves();
    }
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
    e.object->addFollower(e);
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
    e->object->removeFollower(*e);
    // The last entry takes the slot, and its mark with it.
    const std::size_t slot = e->slot(), last = colliders_.size() - 1;
    const bool lastMarked = (moveMarks_[last >> 6] >> (last & 63)) & 1;
    moveMarks_[slot >> 6] &= ~(std::uint64_t{1} << (slot & 63));
    moveMarks_[last >> 6] &= ~(std::uint64_t{1} << (last & 63));
    if (slot != last) {
        colliders_[slot] = std::move(colliders_.back());
        colliders_[slot]->followInto(moveMarks_, slot);
        if (lastMarked) colliders_[slot]->poseMoved();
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

// How many objects or entries ahead the loops below ask for the memory they will read: the
// objects are scattered over the heap (a clone's parts among its components).
constexpr std::size_t kAheadEntry = 16, kAheadObject = 8, kAheadParent = 4;
// The entry's lines the push reads (pose, shape bounds, the tree leaf's box, the step of the
// last move): the first three (see ColliderEntry).
constexpr std::size_t kPushedBytes = 3 * 64;
// Past one moved object for every kMarkedShare entries, the step looks at every entry instead.
constexpr std::size_t kMarkedShare = 4;

}  // namespace

void WorldImpl::pushEntry(ColliderEntry& e) {
    if (e.body) return;  // dynamic: the simulation owns the pose
    Pose p = worldPose(*e.object);
    if (same(p, e.pose)) return;
    bool rescaled = !sameScale(p, e.pose);
    bool moveOnly = !rescaled && sameRotation(p, e.pose) && e.offsetValid;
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

void WorldImpl::pushMoved() {
    // Entries are brought up to date in slot order, the order the tree has always seen them in.
    // The objects that moved since the last step mark the entries that follow them or a
    // descendant, and only those are visited; but when about as many objects moved as there are
    // entries (a field of walkers), marking them costs more than looking at every entry.
    std::size_t moved = 0;
    if (scene_) {
        scene_->takeMoved(movedScratch_);
        moved = movedScratch_.size();
    }
    const std::size_t n = colliders_.size();
    if (moved * kMarkedShare >= n) {
        std::fill(moveMarks_.begin(), moveMarks_.end(), 0);
        for (std::size_t i = 0; i < n; ++i) {
            if (i + kAheadEntry < n) prefetch(colliders_[i + kAheadEntry].get(), kPushedBytes);
            if (i + kAheadObject < n) colliders_[i + kAheadObject]->object->prefetchPose();
            if (i + kAheadParent < n)
                if (const Object* parent = colliders_[i + kAheadParent]->object->parent())
                    parent->prefetchPose();
            pushEntry(*colliders_[i]);
        }
        return;
    }
    for (std::size_t i = 0; i < moved; ++i) {
        if (i + kAheadObject < moved)
            if (const Object* o = movedScratch_[i + kAheadObject]) o->prefetchFollowers();
        if (const Object* o = movedScratch_[i]) o->tellFollowers();
    }
    markedScratch_.clear();
    for (std::size_t w = 0; w < moveMarks_.size(); ++w) {
        std::uint64_t bits = moveMarks_[w];
        moveMarks_[w] = 0;
        for (; bits; bits &= bits - 1)
            markedScratch_.push_back(static_cast<std::uint32_t>(
                w * 64 + static_cast<std::size_t>(std::countr_zero(bits))));
    }
    const std::size_t marked = markedScratch_.size();
    for (std::size_t k = 0; k < marked; ++k) {
        if (k + kAheadEntry < marked)
            prefetch(colliders_[markedScratch_[k + kAheadEntry]].get(), kPushedBytes);
        if (k + kAheadObject < marked)
            colliders_[markedScratch_[k + kAheadObject]]->object->prefetchPose();
        if (k + kAheadParent < marked)
            if (const Object* parent =
                    colliders_[markedScratch_[k + kAheadParent]]->object->parent())
                parent->prefetchPose();
        pushEntry(*colliders_[markedScratch_[k]]);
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

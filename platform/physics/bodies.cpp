// Dynamic bodies of the physics world: building them from their RigidBody and first collider,
// pushing teleports in, writing simulated poses back out.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/object.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/world_impl.h"

namespace ck::physics_detail {

namespace {

// Bullet's speeds below which a body counts as still (units/s, radians/s), and its largest turn in
// one step, kept for bodies without a collider so they settle and spin as the others do.
constexpr float kSleepingSpeed = 0.8f;
constexpr float kSleepingTurnSpeed = 1.0f;
constexpr float kMaxTurnPerStep = 0.7853981f;

// A mass that is zero, negative, infinite or NaN becomes 1. Bullet reads a mass of 0 as a static
// body, so passing it through would leave the body hanging in place.
float massOf(const RigidBody& r) {
    float m = r.mass();
    return std::isfinite(m) && m > 0 ? m : 1.0f;
}

// Counts ancestors: a root object has depth 0, its child 1. sortBodies orders by this number.
int depthOf(const Object& o) {
    int d = 0;
    for (const Object* p = o.parent(); p; p = p->parent()) ++d;
    return d;
}

// A pose moved by code rather than by the simulation (beyond float round-trip noise).
bool movedByCode(const Pose& now, const Pose& written) {
    // Scale is compared exactly, because the simulation never writes it; position and rotation
    // have tolerances, because they come back through float conversions.
    if (!(now.scale == written.scale)) return true;
    if (distance(now.position, written.position) > 1e-4f) return true;
    Quat a = now.rotation, b = written.rotation;
    // The dot product of two unit quaternions is the cosine of half the angle between them. Its
    // absolute value is taken because q and -q are the same rotation. The limit of 1 - 1e-6
    // corresponds to a turn of about 0.0028 radians, or 0.16 degrees.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return d < 1 - 1e-6f;
}

// Restarts the settling clock as well as the sleep state, for a Bullet body and a bare one alike;
// with the old clock a body could fall asleep again almost at once.
void wake(BodyEntry& b) {
    if (b.rb) b.rb->activate(true);
    b.still = 0;
    b.sleeping = false;
}

// Renormalises after a product, so rounding errors do not build up from step to step. A zero
// quaternion has no direction and gives the identity.
Quat unit(Quat q) {
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return n > 0 ? Quat{q.x / n, q.y / n, q.z / n, q.w / n} : Quat{};
}

}  // namespace

// The live velocity is in Bullet or, for a bare body, in the entry. With neither built yet, the
// caller's stored value is the answer.
Vec3 bodyVelocity(const BodyEntry& b, Vec3 stored) {
    return b.rb ? fromBt(b.rb->getLinearVelocity()) : b.bare ? b.velocity : stored;
}
Vec3 bodyAngularVelocity(const BodyEntry& b, Vec3 stored) {
    return b.rb ? fromBt(b.rb->getAngularVelocity()) : b.bare ? b.angularVelocity : stored;
}
// An entry that is not built yet takes neither branch; buildBody starts it from the component's
// velocity_.
void setBodyVelocity(BodyEntry& b, Vec3 v) {
    if (b.rb) b.rb->setLinearVelocity(toBt(v));
    if (b.bare) b.velocity = v;
    wake(b);
}
void setBodyAngularVelocity(BodyEntry& b, Vec3 w) {
    if (b.rb) b.rb->setAngularVelocity(toBt(w));
    if (b.bare) b.angularVelocity = w;
    wake(b);
}
bool bodySleeping(const BodyEntry& b) {
    return b.rb ? b.rb->getActivationState() == ISLAND_SLEEPING : b.bare && b.sleeping;
}

// ---------------------------------------------------------------- membership

void WorldImpl::createBody(RigidBody& r) {
    std::unique_ptr<BodyEntry> owned;
    // Entries are recycled through spareBodies_; destroyBody resets them to defaults before they
    // get there.
    if (spareBodies_.empty()) {
        owned = std::make_unique<BodyEntry>();
    } else {
        owned = std::move(spareBodies_.back());
        spareBodies_.pop_back();
    }
    BodyEntry& b = *owned;
    b.body = &r;
    b.object = &r.object();
    b.depth = depthOf(*b.object);
    // The slot is the entry's index in bodies_, so destroyBody can find it without a search. It
    // must be updated whenever entries change places.
    b.slot = bodies_.size();
    r.entry_ = &b;
    r.world_ = &owner_;
    bodies_.push_back(std::move(owned));
    bodiesUnsorted_ = true;
}

void WorldImpl::destroyBody(BodyEntry& b, bool freeing) {
    // Comes first, because it saves the velocities through b.body and needs the entry's links
    // intact.
    dropBody(b, freeing);
    b.body->entry_ = nullptr;
    b.body->world_ = nullptr;
    std::size_t slot = b.slot;
    std::unique_ptr<BodyEntry> gone = std::move(bodies_[slot]);
    // The last entry fills the gap: removing slot 1 of 5 moves entry 4 to slot 1. If the removed
    // entry is itself the last, it is already moved from, and the slot update would go through a
    // null pointer.
    if (slot + 1 != bodies_.size()) {
        bodies_[slot] = std::move(bodies_.back());
        bodies_[slot]->slot = slot;
    }
    bodies_.pop_back();
    *gone = BodyEntry{};
    spareBodies_.push_back(std::move(gone));
    bodiesUnsorted_ = true;
}

bool WorldImpl::simulates(const RigidBody& r) const {
    return !r.kinematic_ && (propsSimulated_ || r.touchesMoving_);
}

bool WorldImpl::leftOut(const Object& o) const {
    if (propsSimulated_) return false;
    const RigidBody* r = o.get<RigidBody>();
    return r && r->isActive() && !r->kinematic_ && !r->touchesMoving_;
}

// Takes the object's colliders out of the world while its body is left out, and brings the active
// ones back afterwards. The entry_ tests make a repeated call change nothing.
void WorldImpl::followLeftOut(Object& o) {
    if (propsSimulated_) return;
    const bool out = leftOut(o);
    for (const auto& comp : o.components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (!c) continue;
        if (out && c->entry_)
            leave(*c);
        else if (!out && !c->entry_ && c->isActive())
            join(*c);
    }
}

void WorldImpl::join(RigidBody& r) {
    if (simulates(r) && !r.entry_) createBody(r);
    reclassify(r.object());
    followLeftOut(r.object());
}

void WorldImpl::leave(RigidBody& r) {
    if (r.entry_) destroyBody(*r.entry_);
    reclassify(r.object());
    followLeftOut(r.object());
}

// Used while the component is being freed, so unlike leave() it does not go on to followLeftOut,
// which walks the object's component list.
void WorldImpl::forget(RigidBody& r) {
    if (r.entry_) destroyBody(*r.entry_, true);
}

void WorldImpl::changed(RigidBody& r) {
    if (!simulates(r)) {
        if (r.entry_) destroyBody(*r.entry_);
    } else if (!r.entry_) {
        createBody(r);
    } else {
        // Only marks the entry; rebuildBodies does the work, so several changes before it cost one
        // rebuild.
        r.entry_->dirty = true;
    }
    reclassify(r.object());
    followLeftOut(r.object());
}

// ---------------------------------------------------------------- building

// Takes the body out of the simulation, keeping its velocity on the component. While the body is
// being freed its object's component list must not be looked at (it is being torn down).
void WorldImpl::dropBody(BodyEntry& b, bool freeing) {
    if (b.bare) {
        b.body->velocity_ = b.velocity;
        b.body->angularVelocity_ = b.angularVelocity;
        b.bare = false;
        return;
    }
    if (!b.rb) return;
    // The velocities must be read before makePlainObject below frees the rigid body.
    b.body->velocity_ = fromBt(b.rb->getLinearVelocity());
    b.body->angularVelocity_ = fromBt(b.rb->getAngularVelocity());
    dynamics_->removeRigidBody(b.rb);
    b.rb = nullptr;
    if (ColliderEntry* e = b.primary) {
        e->body = nullptr;
        makePlainObject(*e);  // frees the rigid body
        setMotion(*e, freeing ? Motion::Static : motionFor(*e->collider));
        b.primary = nullptr;
    }
}

void WorldImpl::applyBodySettings(BodyEntry& b) {
    const RigidBody& r = *b.body;
    btRigidBody* rb = b.rb;
    float mass = massOf(r);
    btVector3 inertia(0, 0, 0);
    rb->getCollisionShape()->calculateLocalInertia(mass, inertia);
    // Mass goes in before gravity, since Bullet turns the acceleration into a force using the
    // current mass.
    rb->setMassProps(mass, inertia);
    rb->updateInertiaTensor();
    // Keeps the world's gravity from overwriting the body's own, which is zero when its gravity is
    // switched off.
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb->setGravity(r.gravity_ ? toBt(gravity_) : btVector3(0, 0, 0));
    rb->activate(true);
}

void WorldImpl::buildBody(BodyEntry& b) {
    b.dirty = false;
    // The first collider on the object that is in the world carries the body.
    ColliderEntry* primary = nullptr;
    for (const auto& comp : b.object->components()) {
        auto* c = dynamic_cast<Collider*>(comp.get());
        if (c && c->entry_) {
            primary = c->entry_;
            break;
        }
    }
    // With the same collider the Bullet body is kept, and with it its motion; only mass, inertia
    // and gravity are set anew.
    if (b.rb && primary == b.primary) {
        applyBodySettings(b);
        return;
    }
    // Saves the current velocities on the component, where the code below reads them again. A body
    // that gains or loses its collider in flight therefore keeps its speed.
    dropBody(b);
    const RigidBody& r = *b.body;
    Pose pose = worldPose(*b.object);
    b.pose = pose;
    if (!primary) {
        b.bare = true;
        b.velocity = r.velocity_;
        b.angularVelocity = r.angularVelocity_;
        b.position = pose.position;
        b.rotation = pose.rotation;
        wake(b);
        return;
    }
    float mass = massOf(r);
    btVector3 inertia(0, 0, 0);
    btRigidBody* rb;
    {
        ColliderEntry& e = *primary;
        treeForgetPairs(*tree_, e, dispatcher_.get());
        e.shape->calculateLocalInertia(mass, inertia);
        // There is no motion state, so writeBack reads the pose from the body itself.
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, e.shape.get(), inertia);
        rb = new btRigidBody(info);
        // collectPairs gets from a contact's Bullet body back to the collider entry through this
        // pointer.
        rb->setUserPointer(&e);
        if (e.trigger)
            rb->setCollisionFlags(rb->getCollisionFlags() |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // The collider entry owns the rigid body from here on and its previous object is freed;
        // b.rb merely points to it.
        e.co.reset(rb);
        treeRetarget(e);
        // The shape may have been built for another scale. The inertia computed above is then out
        // of date, but applyBodySettings computes it again at the end.
        if (!(pose.scale == e.pose.scale)) buildShape(e, *e.collider, pose.scale);
        e.pose = pose;
        // Must be set before placeShape, which writes the transform into Bullet at once only for
        // an entry with a body.
        e.body = &b;
        e.motion = Motion::Dynamic;
        placeShape(e);
        b.primary = &e;
    }
    b.rb = rb;
    rb->setLinearVelocity(toBt(r.velocity_));
    rb->setAngularVelocity(toBt(r.angularVelocity_));
    dynamics_->addRigidBody(rb);
    // Follows addRigidBody, which gives a new body the world's gravity; this replaces it with the
    // body's own setting.
    applyBodySettings(b);
}

void WorldImpl::rebuildBodies() {
    for (std::size_t i = 0; i < bodies_.size(); ++i)
        if (bodies_[i]->dirty) buildBody(*bodies_[i]);
}

void WorldImpl::sortBodies() {
    // Parents before children: a child's pose is written relative to its parent's new one. A
    // stable insertion sort: the list is nearly in order already, and it needs no buffer.
    auto byDepth = [](const auto& a, const auto& b) { return a->depth < b->depth; };
    // upper_bound finds the place after entries of equal depth, which keeps their order. For
    // depths 0, 2, 1 the last entry is rotated in before the 2, giving 0, 1, 2.
    for (auto it = bodies_.begin(); it != bodies_.end(); ++it)
        std::rotate(std::upper_bound(bodies_.begin(), it, *it, byDepth), it, std::next(it));
    for (std::size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->slot = i;
    bodiesUnsorted_ = false;
}

// ---------------------------------------------------------------- stepping

void WorldImpl::teleportMoved() {
    for (auto& owned : bodies_) {
        BodyEntry& b = *owned;
        if (!b.built()) continue;
        Pose now = worldPose(*b.object);
        if (!movedByCode(now, b.pose)) continue;
        b.pose = now;
        wake(b);
        if (b.bare) {
            b.position = now.position;
            b.rotation = now.rotation;
        } else if (ColliderEntry* e = b.primary) {
            if (!(now.scale == e->pose.scale)) {
                treeForgetPairs(*tree_, *e, dispatcher_.get());
                buildShape(*e, *e->collider, now.scale);
                applyBodySettings(b);
            }
            // placeShape overwrites shapePos, so the old one is kept to tell the tree how far the
            // shape moved.
            Vec3 old = e->shapePos;
            e->pose = now;
            placeShape(*e);
            treeUpdate(*tree_, *e, e->shapePos - old);
            e->movedStep = step_;
        }
    }
}

// One step of a body without a collider, in Bullet's order: the velocity takes gravity first,
// then the pose moves by the new velocity (so a thrown stone flies as a simulated one would).
void WorldImpl::moveBare(BodyEntry& b, float step) {
    if (b.sleeping) return;
    if (b.body->gravity_) b.velocity = b.velocity + gravity_ * step;
    // Uses the velocity just updated: from rest, with gravity -10 and a step of 0.02, the speed
    // becomes -0.2 and the first move is -0.004.
    b.position = b.position + b.velocity * step;
    if (float speed = length(b.angularVelocity); speed > 0) {
        // At 50 radians/s and a step of 0.02 the turn would be 1 radian; it is cut to about 0.785.
        const float turn = std::min(speed * step, kMaxTurnPerStep);
        b.rotation = unit(axisAngle(b.angularVelocity, turn) * b.rotation);
    }
    const bool still =
        dot(b.velocity, b.velocity) < kSleepingSpeed * kSleepingSpeed &&
        dot(b.angularVelocity, b.angularVelocity) < kSleepingTurnSpeed * kSleepingTurnSpeed;
    // One step at or above either speed limit restarts the clock, so a stone slow only at the top
    // of its flight does not sleep unless that lasts longer than kSettleSeconds.
    b.still = still ? b.still + step : 0;
    if (b.still > kSettleSeconds) {
        b.sleeping = true;
        b.velocity = b.angularVelocity = {};
    }
    b.object->setPosition(b.position);
    b.object->setRotation(b.rotation);
    // Read back rather than copied, so that teleportMoved compares like with like: the pose after
    // its trip through the parents' transforms.
    b.pose = worldPose(*b.object);
}

void WorldImpl::writeBack(float step) {
    if (bodiesUnsorted_) sortBodies();
    // Bullet adds one step to a still body's clock per step and puts it to sleep after
    // gDeactivationTime; the extra brings that down to kSettleSeconds.
    const float extraStill =
        gDeactivationTime > kSettleSeconds ? step * (gDeactivationTime / kSettleSeconds - 1) : 0;
    for (auto& owned : bodies_) {
        BodyEntry& b = *owned;
        if (b.bare) {
            moveBare(b, step);
            continue;
        }
        if (!b.rb) continue;
        // Asleep, it has not moved; code that moves it wakes it first (teleportMoved).
        if (b.rb->getActivationState() == ISLAND_SLEEPING) continue;
        // Bullet's clock is 0 for a moving body, which gets no extra. If gDeactivationTime were 2
        // and kSettleSeconds 0.5, the extra would be 3 steps, so the clock would run four times as
        // fast and reach 2 after half a second.
        if (float still = b.rb->getDeactivationTime(); still > 0)
            b.rb->setDeactivationTime(still + extraStill);
        const btTransform& t = b.rb->getWorldTransform();
        Vec3 pos = fromBt(t.getOrigin());
        Quat rot = fromBt(t.getRotation());
        // Bullet's transform is that of the shape's centre. With a centre of (0, 1, 0), no turn
        // and scale 1, a shape at height 5 puts the object at height 4.
        if (ColliderEntry* e = b.primary) {
            Pose p = objectPoseFromShape(*e, *e->collider, pos, rot);
            pos = p.position;
            rot = p.rotation;
        }
        b.object->setPosition(pos);
        b.object->setRotation(rot);
        b.pose = worldPose(*b.object);
        if (ColliderEntry* e = b.primary) {
            Vec3 old = e->shapePos;
            e->pose = b.pose;
            // Takes the bounds from Bullet's transform; placeShape would instead push a pose
            // derived from the object back into the simulation.
            boundsFromSimulation(*e);
            treeUpdate(*tree_, *e, e->shapePos - old);
        }
    }
}

void WorldImpl::setGravity(Vec3 g) {
    gravity_ = g;
    dynamics_->setGravity(toBt(g));
    // Bullet's world gravity skips these bodies because of their flag, so each is given the new
    // value, which also wakes it. Bare bodies read gravity_ in moveBare.
    for (auto& b : bodies_)
        if (b->rb) applyBodySettings(*b);
}

}  // namespace ck::physics_detail

// Contact reports: which taking-part colliders touch after a step, and telling their objects.
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/core/object.h"
#include "platform/physics/collider.h"
#include "platform/physics/world_impl.h"

namespace ck::physics_detail {

namespace {

// Solid contacts count as touching up to this separation.
constexpr float kContactDistance = 0.01f;

bool boxesOverlap(const ColliderEntry& a, const ColliderEntry& b) {
    return a.aabbMin.x <= b.aabbMax.x && b.aabbMin.x <= a.aabbMax.x && a.aabbMin.y <= b.aabbMax.y &&
           b.aabbMin.y <= a.aabbMax.y && a.aabbMin.z <= b.aabbMax.z && b.aabbMin.z <= a.aabbMax.z;
}

}  // namespace

// The exact test of a trigger against a collider its box overlaps. Figures standing at a trigger
// (enemies at the castle) would have the same pair tested again every step; the verdict of an
// earlier step stands while neither side has moved or changed shape (movedStep) or been a dynamic
// body (whose simulated moves movedStep does not see) since. Both marks are at most the current
// step, so a verdict stands only from the step after it was taken.
bool WorldImpl::touchesTrigger(const ColliderEntry& t, ColliderEntry& c) const {
    const bool plain = !t.body && !c.body;
    if (plain && c.memoTrigger == t.id && c.memoStep > t.movedStep && c.memoStep > c.movedStep &&
        c.memoStep > t.plainSince && c.memoStep > c.plainSince)
        return c.memoTouch;
    const bool touch = shapesTouch(t, c);
    if (plain) {
        c.memoTrigger = t.id;
        c.memoStep = step_;
        c.memoTouch = touch;
    }
    return touch;
}

void WorldImpl::collectPairs() {
    pairs_.clear();
    std::vector<FoundPair>& found = foundScratch_;
    found.clear();
    auto add = [&](ColliderEntry* x, ColliderEntry* y) {
        if (x->id > y->id) std::swap(x, y);
        found.push_back({x->id, y->id, x, y});
    };

    // Triggers: everything their box overlaps, then the exact test.
    for (ColliderEntry* t : triggers_) {
        scratch_.clear();
        treeQueryBox(*tree_, t->aabbMin, t->aabbMax, scratch_);
        for (ColliderEntry* c : scratch_) {
            if (c == t || c->object == t->object) continue;
            if (c->trigger && c->id < t->id) continue;  // the other trigger finds this pair
            if (!boxesOverlap(*t, *c) || !touchesTrigger(*t, *c)) continue;
            add(t, c);
        }
    }

    // Solid contacts of dynamic bodies, from Bullet's contact manifolds.
    if (!bodies_.empty()) {
        int n = dispatcher_->getNumManifolds();
        for (int i = 0; i < n; ++i) {
            btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
            bool touching = false;
            for (int k = 0; k < m->getNumContacts() && !touching; ++k)
                touching = m->getContactPoint(k).getDistance() < kContactDistance;
            if (!touching) continue;
            auto* a = static_cast<ColliderEntry*>(m->getBody0()->getUserPointer());
            auto* b = static_cast<ColliderEntry*>(m->getBody1()->getUserPointer());
            if (!a || !b || a->trigger || b->trigger) continue;
            add(a, b);
        }
    }

    std::sort(found.begin(), found.end(), [](const FoundPair& x, const FoundPair& y) {
        return x.ida != y.ida ? x.ida < y.ida : x.idb < y.idb;
    });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const FoundPair& x, const FoundPair& y) {
                                return x.ida == y.ida && x.idb == y.idb;
                            }),
                found.end());
    pairs_.reserve(found.size());
    for (const FoundPair& f : found)
        pairs_.push_back(
            {f.a->collider, f.b->collider, f.a->collider->leaves_, f.b->collider->leaves_});
}

void WorldImpl::dispatch() {
    // Still taking part, and not out and back in since the pair was found.
    auto live = [](const Collider* c, std::uint32_t leaves) {
        return c->entry_ != nullptr && c->leaves_ == leaves;
    };
    auto tell = [&](Collider* to, std::uint32_t toLeaves, Collider* other,
                    std::uint32_t otherLeaves) {
        Object& o = to->object();
        std::size_t n = o.components().size();
        for (std::size_t i = 0; i < n && i < o.components().size(); ++i) {
            if (!live(to, toLeaves) || !live(other, otherLeaves)) return;
            std::shared_ptr<Component> keep = o.components()[i];
            keep->onTouch(*other);
        }
    };
    // The list is the step's snapshot: handlers cannot change it (only the next step does).
    std::vector<ContactPair>& snapshot = snapshotScratch_;
    snapshot.assign(pairs_.begin(), pairs_.end());
    for (const ContactPair& p : snapshot) {
        tell(p.a, p.leavesA, p.b, p.leavesB);
        tell(p.b, p.leavesB, p.a, p.leavesA);
    }
}

}  // namespace ck::physics_detail

// TreeBroadphase: one bounding-volume tree over every taking-part collider, which is also the
// Bullet dynamics world's broadphase.
//
// Bullet's own broadphases pair every proxy with every other one it overlaps and only then ask a
// filter; with thousands of kinematic enemies walking in crowds that alone costs milliseconds a
// step. Here pairs are only ever looked for from the dynamic bodies (a handful of ragdoll limbs or
// none), so static and kinematic colliders cost a tree update when they move and nothing else.
// Trigger overlaps are found separately (contacts.cpp) by querying the same tree.
//
// A joining collider's leaf waits until the tree is next read or changed (flush()): a mass spawn
// then goes in as one bulk build (tree_bulk_build.cpp) instead of one walk down the tree each.
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <algorithm>

#include "platform/core/object.h"
#include "platform/physics/bullet_convert.h"
#include "platform/physics/tree_bulk_build.h"
#include "platform/physics/world_impl.h"

namespace ck::physics_detail {

namespace {

// Tree boxes are fattened so that small moves do not touch the tree: a margin plus the last move
// stretched over a number of steps in its direction. Both are scaled per leaf (see spread()); on
// average they come to a margin of 0.3 and 90 steps. Each renewal is a walk down the tree that
// misses the cache at every level once the field is large, so long boxes pay: a walker crossing
// the field renews its leaf about every two seconds, and only a few of them ever lie in the box
// of a trigger, a query or a dynamic body.
constexpr float kTreeMargin = 0.2f;
constexpr float kPredictSteps = 60.0f;
// A move longer than this in one step is a jump (a pooled enemy put back at its start): it says
// nothing about the next moves.
constexpr float kJump = 1.0f;
// How many levels above a moved leaf an ancestor may be that still holds its new box, for the
// leaf to stay where it is (see refitInPlace). Walkers keep their neighbours, so the leaves of a
// crowd keep theirs; a tree of 100,000 leaves is about twenty levels deep.
constexpr int kRefitLevels = 16;
// New leaves wait until the tree is next read or changed; from this many on they and the leaves
// already there are built into a new tree in one pass (when they are at least a quarter of
// them), which is what setting up a large field costs. Fewer go in one by one, in the order the
// colliders joined, so a game's trickle of spawns makes the very tree it always made.
constexpr std::size_t kBulkLeaves = 1024;

struct TreeProxy : btBroadphaseProxy {
    ColliderEntry* entry = nullptr;
    btDbvtNode* leaf = nullptr;  // made when the collider joins, in the tree from flush() on
    int dynamicSlot = -1;  // index in TreeBroadphase::dynamic_ while it is a dynamic body
};

// While a leaf waits to join the tree, its parent is the spare node it brings (see NewLeaf),
// and that node's data is the next waiting proxy. The list costs no memory of its own: a mass
// spawn makes the blocks that putting each leaf in at once would make, of the same sizes and in
// the same order, and the steady frames' loops over the field read the heap as it was made.
btDbvtNode*& spareOf(TreeProxy* p) {
    return p->leaf->parent;
}
TreeProxy* nextWaiting(TreeProxy* p) {
    return static_cast<TreeProxy*>(spareOf(p)->data);
}

// A factor in [1, 2) fixed per leaf. Leaves that move together (a crowd spawned at once, walking at
// one speed) would otherwise all run out of their fattened boxes in the same step, and that step
// would rebuild thousands of leaves while the ones around it rebuild none; with the factor the
// renewals spread over the steps.
float spread(int uid) {
    const std::uint32_t h = static_cast<std::uint32_t>(uid) * 2654435761u;  // Fibonacci hashing
    return 1.0f + static_cast<float>(h >> 8) / 16777216.0f;
}

const Object* rootOf(const Object* o) {
    while (o->parent()) o = o->parent();
    return o;
}

bool overlaps(const btVector3& amin, const btVector3& amax, const btVector3& bmin,
              const btVector3& bmax) {
    return amin.x() <= bmax.x() && bmin.x() <= amax.x() && amin.y() <= bmax.y() &&
           bmin.y() <= amax.y() && amin.z() <= bmax.z() && bmin.z() <= amax.z();
}

}  // namespace

class TreeBroadphase : public btBroadphaseInterface {
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    btDbvt tree;
    btHashedOverlappingPairCache cache;
    std::vector<TreeProxy*> dynamic_;
    int nextUid = 1;
    int stamp = 0;
    std::uint64_t step = 0;

    // Puts the waiting leaves in the tree; called before anything reads or changes it.
    void flush() {
        if (!firstWaiting_) return;
        const bool bulk = waitingCount_ >= kBulkLeaves &&
                          waitingCount_ * 4 >= static_cast<std::size_t>(tree.m_leaves);
        std::vector<NewLeaf> added;
        if (bulk) added.reserve(waitingCount_);
        for (TreeProxy* p = firstWaiting_; p;) {
            TreeProxy* next = nextWaiting(p);
            btDbvtNode* spare = spareOf(p);
            spareOf(p) = nullptr;
            if (bulk) {
                added.push_back({p->leaf, spare});
            } else {
                // The tree makes its own two nodes, in the blocks just given back.
                const btDbvtVolume v = p->leaf->volume;
                freeTreeNode(spare);
                freeTreeNode(p->leaf);
                p->leaf = tree.insert(v, p);
            }
            p = next;
        }
        if (bulk) bulkBuild(tree, added);
        firstWaiting_ = lastWaiting_ = nullptr;
        waitingCount_ = 0;
    }

    // The new leaf joins the tree at the next flush(), after the ones already waiting.
    void addLeaf(TreeProxy* p, const btDbvtVolume& v) {
        p->leaf = newTreeNode();
        p->leaf->volume = v;
        p->leaf->data = p;
        p->leaf->childs[1] = nullptr;  // what makes it a leaf
        spareOf(p) = newTreeNode();
        spareOf(p)->data = nullptr;  // the last one waiting
        if (lastWaiting_) {
            spareOf(lastWaiting_)->data = p;
        } else {
            firstWaiting_ = p;
        }
        lastWaiting_ = p;
        ++waitingCount_;
    }

    btBroadphaseProxy* createProxy(const btVector3& aabbMin, const btVector3& aabbMax, int,
                                   void* userPtr, int group, int mask, btDispatcher*) override {
        // Only a body shaped by a collider goes into the dynamics world (bodies without one are
        // moved by the world itself), and its proxy is that collider's leaf.
        auto* co = static_cast<btCollisionObject*>(userPtr);
        auto* p = static_cast<TreeProxy*>(static_cast<ColliderEntry*>(co->getUserPointer())->proxy);
        p->m_clientObject = co;
        p->m_collisionFilterGroup = group;
        p->m_collisionFilterMask = mask;
        p->m_aabbMin = aabbMin;
        p->m_aabbMax = aabbMax;
        p->dynamicSlot = static_cast<int>(dynamic_.size());
        dynamic_.push_back(p);
        return p;
    }

    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override {
        auto* p = static_cast<TreeProxy*>(proxy);
        cache.removeOverlappingPairsContainingProxy(p, dispatcher);
        if (p->dynamicSlot >= 0) {
            TreeProxy* last = dynamic_.back();
            dynamic_[static_cast<std::size_t>(p->dynamicSlot)] = last;
            last->dynamicSlot = p->dynamicSlot;
            dynamic_.pop_back();
            p->dynamicSlot = -1;
        }
        // The proxy stays in the tree: the collider still takes part.
        p->m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
        p->m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    }

    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher*) override {
        auto* p = static_cast<TreeProxy*>(proxy);
        btVector3 motion = (aabbMin + aabbMax - p->m_aabbMin - p->m_aabbMax) * 0.5f;
        p->m_aabbMin = aabbMin;
        p->m_aabbMax = aabbMax;
        flush();
        if (p->leaf) moveLeaf(p, motion);
    }

    void getAabb(btBroadphaseProxy* proxy, btVector3& aabbMin, btVector3& aabbMax) const override {
        aabbMin = proxy->m_aabbMin;
        aabbMax = proxy->m_aabbMax;
    }

    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& cb,
                 const btVector3&, const btVector3&) override {
        struct Policy : btDbvt::ICollide {
            btBroadphaseRayCallback* cb;
            void Process(const btDbvtNode* leaf) override {
                cb->process(static_cast<btBroadphaseProxy*>(leaf->data));
            }
        } policy;
        policy.cb = &cb;
        flush();
        btDbvt::rayTest(tree.m_root, from, to, policy);
    }

    void aabbTest(const btVector3& aabbMin, const btVector3& aabbMax,
                  btBroadphaseAabbCallback& cb) override {
        struct Policy : btDbvt::ICollide {
            btBroadphaseAabbCallback* cb;
            void Process(const btDbvtNode* leaf) override {
                cb->process(static_cast<btBroadphaseProxy*>(leaf->data));
            }
        } policy;
        policy.cb = &cb;
        flush();
        tree.collideTV(tree.m_root, btDbvtVolume::FromMM(aabbMin, aabbMax), policy);
    }

    // Pairs of each dynamic body with the solid colliders its box overlaps; stale pairs go.
    void calculateOverlappingPairs(btDispatcher* dispatcher) override {
        flush();
        ++stamp;
        struct Policy : btDbvt::ICollide {
            TreeBroadphase* self;
            TreeProxy* d;
            void Process(const btDbvtNode* leaf) override {
                auto* o = static_cast<TreeProxy*>(leaf->data);
                if (o == d) return;
                ColliderEntry* de = d->entry;
                ColliderEntry* oe = o->entry;
                if (oe->trigger || oe->object == de->object) return;
                if (o->dynamicSlot >= 0) {
                    if (oe->id < de->id) return;  // found from the other side
                    if (rootOf(oe->object) == rootOf(de->object)) return;
                }
                if (o->dynamicSlot >= 0) {
                    if (!overlaps(d->m_aabbMin, d->m_aabbMax, o->m_aabbMin, o->m_aabbMax)) return;
                } else {
                    btVector3 slack(kPairSlack, kPairSlack, kPairSlack);
                    if (!overlaps(d->m_aabbMin, d->m_aabbMax, toBt(oe->aabbMin) - slack,
                                  toBt(oe->aabbMax) + slack))
                        return;
                }
                if (o->dynamicSlot < 0) syncObject(*oe);
                btBroadphasePair* pair = self->cache.addOverlappingPair(d, o);
                if (pair) pair->m_internalTmpValue = self->stamp;
                // A body at rest wakes when something solid moves into it.
                auto* dco = static_cast<btCollisionObject*>(d->m_clientObject);
                if (!dco->isActive() && oe->movedStep == self->step) dco->activate();
            }
        } policy;
        policy.self = this;
        for (TreeProxy* d : dynamic_) {
            if (d->entry->trigger) continue;
            policy.d = d;
            tree.collideTV(tree.m_root, btDbvtVolume::FromMM(d->m_aabbMin, d->m_aabbMax), policy);
        }
        if (cache.getNumOverlappingPairs() == 0) return;
        struct Stale : btOverlapCallback {
            int stamp;
            bool processOverlap(btBroadphasePair& pair) override {
                return pair.m_internalTmpValue != stamp;
            }
        } stale;
        stale.stamp = stamp;
        cache.processAllOverlappingPairs(&stale, dispatcher);
    }

    btOverlappingPairCache* getOverlappingPairCache() override { return &cache; }
    const btOverlappingPairCache* getOverlappingPairCache() const override { return &cache; }

    void getBroadphaseAabb(btVector3& aabbMin, btVector3& aabbMax) const override {
        btDbvtVolume all;
        if (!bounds(all)) {
            aabbMin = aabbMax = btVector3(0, 0, 0);
            return;
        }
        aabbMin = all.Mins();
        aabbMax = all.Maxs();
    }

    // The box around every leaf, waiting ones included; false when there are none.
    bool bounds(btDbvtVolume& all) const {
        if (tree.m_root) all = tree.m_root->volume;
        for (TreeProxy* p = firstWaiting_; p; p = nextWaiting(p)) {
            if (p == firstWaiting_ && !tree.m_root) {
                all = p->leaf->volume;
            } else {
                Merge(all, p->leaf->volume, all);
            }
        }
        return tree.m_root || firstWaiting_;
    }

    void printStats() override {}

    void moveLeaf(TreeProxy* p, const btVector3& motion) {
        btDbvtVolume v = btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax);
        const float k = spread(p->m_uniqueId);
        const bool jumped = !(motion.length2() < kJump * kJump);
        btVector3 ahead = jumped ? btVector3(0, 0, 0) : motion * (kPredictSteps * k);
        if (!p->leaf->volume.Contain(v)) {
            const float margin = kTreeMargin * k;
            v.Expand(btVector3(margin, margin, margin));
            v.SignedExpand(ahead);
            // A jump lands somewhere new: the leaf goes where its neighbours now are.
            if (jumped || !refitInPlace(p->leaf, v)) tree.update(p->leaf, v);
        }
        if (p->entry) {
            const btVector3& mn = p->leaf->volume.Mins();
            const btVector3& mx = p->leaf->volume.Maxs();
            p->entry->fatMin = {mn.x(), mn.y(), mn.z()};
            p->entry->fatMax = {mx.x(), mx.y(), mx.z()};
        }
    }

private:
    // A leaf whose new box still fits inside an ancestor keeps its place: its box changes, and
    // the nodes between it and that ancestor are refitted to their children. That reads the path
    // up to the ancestor, where taking the leaf out and putting it back from the root also walks
    // a whole path down a tree that, with 100,000 leaves, misses the cache at every level. Every
    // node still holds its subtree's box, so queries see the same leaves.
    static bool refitInPlace(btDbvtNode* leaf, const btDbvtVolume& v) {
        btDbvtNode* holder = leaf->parent;
        for (int up = 0; holder && !holder->volume.Contain(v); ++up) {
            if (up == kRefitLevels) return false;
            holder = holder->parent;
        }
        if (!holder) return false;
        leaf->volume = v;
        for (btDbvtNode* n = leaf->parent; n != holder; n = n->parent)
            Merge(n->childs[0]->volume, n->childs[1]->volume, n->volume);
        return true;
    }

    // Leaves waiting to join the tree, in the order their colliders joined (see spareOf).
    TreeProxy* firstWaiting_ = nullptr;
    TreeProxy* lastWaiting_ = nullptr;
    std::size_t waitingCount_ = 0;
};

void BulletDelete::operator()(TreeBroadphase* p) const {
    delete p;
}

BtPtr<TreeBroadphase> makeTreeBroadphase() {
    return BtPtr<TreeBroadphase>(new TreeBroadphase);
}

btBroadphaseInterface* asBroadphase(TreeBroadphase& t) {
    return &t;
}

static void setProxyBox(TreeProxy* p, const ColliderEntry& e) {
    btVector3 slack(kPairSlack, kPairSlack, kPairSlack);
    p->m_aabbMin = toBt(e.aabbMin) - slack;
    p->m_aabbMax = toBt(e.aabbMax) + slack;
}

void treeInsert(TreeBroadphase& t, ColliderEntry& e) {
    auto* p = new TreeProxy;
    p->entry = &e;
    p->m_uniqueId = t.nextUid++;
    p->m_clientObject = e.co.get();
    p->m_collisionFilterGroup = btBroadphaseProxy::DefaultFilter;
    p->m_collisionFilterMask = btBroadphaseProxy::AllFilter;
    setProxyBox(p, e);
    btDbvtVolume v = btDbvtVolume::FromMM(p->m_aabbMin, p->m_aabbMax);
    const float margin = kTreeMargin * spread(p->m_uniqueId);
    v.Expand(btVector3(margin, margin, margin));
    t.addLeaf(p, v);
    e.fatMin = {v.Mins().x(), v.Mins().y(), v.Mins().z()};
    e.fatMax = {v.Maxs().x(), v.Maxs().y(), v.Maxs().z()};
    e.proxy = p;
    e.co->setBroadphaseHandle(p);
}

void treeMoveLeaf(TreeBroadphase& t, ColliderEntry& e, Vec3 motion) {
    auto* p = static_cast<TreeProxy*>(e.proxy);
    setProxyBox(p, e);
    t.flush();
    t.moveLeaf(p, toBt(motion));
}

void treeForgetPairs(TreeBroadphase& t, ColliderEntry& e, btCollisionDispatcher* dispatcher) {
    if (t.cache.getNumOverlappingPairs() == 0) return;
    t.cache.removeOverlappingPairsContainingProxy(e.proxy, dispatcher);
}

void treeRemove(TreeBroadphase& t, ColliderEntry& e, btCollisionDispatcher* dispatcher) {
    auto* p = static_cast<TreeProxy*>(e.proxy);
    if (!p) return;
    treeForgetPairs(t, e, dispatcher);
    t.flush();
    t.tree.remove(p->leaf);
    if (e.co && e.co->getBroadphaseHandle() == p) e.co->setBroadphaseHandle(nullptr);
    delete p;
    e.proxy = nullptr;
}

void treeRetarget(ColliderEntry& e) {
    auto* p = static_cast<TreeProxy*>(e.proxy);
    p->m_clientObject = e.co.get();
    e.co->setBroadphaseHandle(p);
}

namespace {
struct Collect : btDbvt::ICollide {
    std::vector<ColliderEntry*>* out;
    void Process(const btDbvtNode* leaf) override {
        out->push_back(static_cast<TreeProxy*>(leaf->data)->entry);
    }
};
}  // namespace

void treeQueryBox(TreeBroadphase& t, Vec3 min, Vec3 max, std::vector<ColliderEntry*>& out) {
    t.flush();
    if (!t.tree.m_root) return;
    Collect c;
    c.out = &out;
    t.tree.collideTV(t.tree.m_root, btDbvtVolume::FromMM(toBt(min), toBt(max)), c);
}

void treeQuerySegment(TreeBroadphase& t, Vec3 from, Vec3 to, std::vector<ColliderEntry*>& out) {
    t.flush();
    if (!t.tree.m_root) return;
    Collect c;
    c.out = &out;
    btDbvt::rayTest(t.tree.m_root, toBt(from), toBt(to), c);
}

bool treeBounds(const TreeBroadphase& t, Vec3& min, Vec3& max) {
    btDbvtVolume all;
    if (!t.bounds(all)) return false;
    const btVector3& a = all.Mins();
    const btVector3& b = all.Maxs();
    min = {a.x(), a.y(), a.z()};
    max = {b.x(), b.y(), b.z()};
    return true;
}

void treeSetStep(TreeBroadphase& t, std::uint64_t step) {
    t.step = step;
}

}  // namespace ck::physics_detail

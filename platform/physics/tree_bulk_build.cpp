// A top-down binned build of the broadphase tree (see tree_bulk_build.h).
#include "platform/physics/tree_bulk_build.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <new>

namespace ck::physics_detail {

namespace {

// Bins per axis when looking for a split: finer bins barely change the tree of a field.
constexpr int kBins = 16;
// Below this depth a split follows the surface measure; deeper, the leaves are halved by count,
// so that no set of leaves (however it is spread) makes the build recurse without bound.
constexpr int kMeasuredDepth = 48;

btDbvtNode* allocateNode() {
    return new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
}

float halfSurface(const btDbvtVolume& v) {
    const btVector3 d = v.Maxs() - v.Mins();
    return d.x() * d.y() + d.y() * d.z() + d.z() * d.x();
}

// A leaf to place, and for a new one the node it brings for an internal node of the tree.
struct Item {
    btDbvtVolume volume;
    btDbvtNode* node;
    btDbvtNode* inner;
};

btVector3 centreOf(const Item* n) {
    return n->volume.Center();
}

class Builder {
public:
    explicit Builder(std::vector<btDbvtNode*> spare) : spare_(std::move(spare)) {}

    btDbvtNode* build(Item* begin, Item* end, btDbvtNode* parent, int depth) {
        const std::ptrdiff_t count = end - begin;
        if (count == 1) {
            btDbvtNode* leaf = begin->node;
            leaf->parent = parent;
            return leaf;
        }
        Item* mid = depth < kMeasuredDepth ? measuredSplit(begin, end) : nullptr;
        if (!mid) mid = halvedSplit(begin, end);
        // Every split point is another leaf: each internal node is the one a leaf of its second
        // half brought, so that walking up from a leaf stays near where its proxy was made.
        btDbvtNode* node = mid->inner;
        mid->inner = nullptr;
        if (!node) node = internalNode();
        node->parent = parent;
        node->childs[0] = build(begin, mid, node, depth + 1);
        node->childs[1] = build(mid, end, node, depth + 1);
        Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
        return node;
    }

private:
    btDbvtNode* internalNode() {
        if (spare_.empty()) return allocateNode();
        btDbvtNode* n = spare_.back();
        spare_.pop_back();
        return n;
    }

    // The split of least summed surface times leaves over kBins bins of the centres, on the best
    // axis; null when every centre is in one place.
    static Item* measuredSplit(Item* begin, Item* end) {
        btVector3 lo = centreOf(begin), hi = lo;
        for (Item* it = begin; it != end; ++it) {
            const btVector3 c = centreOf(it);
            lo.setMin(c);
            hi.setMax(c);
        }
        int bestAxis = -1, bestBin = 0;
        float bestCost = 0;
        for (int axis = 0; axis < 3; ++axis) {
            const float extent = hi[axis] - lo[axis];
            if (!(extent > 0)) continue;
            const float scale = kBins / extent;
            std::array<int, kBins> counts{};
            std::array<btDbvtVolume, kBins> boxes;
            for (Item* it = begin; it != end; ++it) {
                const int b = binOf(centreOf(it)[axis], lo[axis], scale);
                if (counts[b]++ == 0) {
                    boxes[b] = it->volume;
                } else {
                    Merge(boxes[b], it->volume, boxes[b]);
                }
            }
            // Costs of the splits after bin i, from the right side first.
            std::array<float, kBins> rightCost{};
            btDbvtVolume acc;
            int n = 0;
            for (int i = kBins - 1; i > 0; --i) {
                if (counts[i]) acc = n ? merged(acc, boxes[i]) : boxes[i];
                n += counts[i];
                rightCost[i - 1] = n ? halfSurface(acc) * static_cast<float>(n) : 0;
            }
            n = 0;
            for (int i = 0; i < kBins - 1; ++i) {
                if (counts[i]) acc = n ? merged(acc, boxes[i]) : boxes[i];
                n += counts[i];
                if (n == 0 || n == end - begin) continue;
                const float cost = halfSurface(acc) * static_cast<float>(n) + rightCost[i];
                if (bestAxis < 0 || cost < bestCost) {
                    bestAxis = axis;
                    bestBin = i;
                    bestCost = cost;
                }
            }
        }
        if (bestAxis < 0) return nullptr;
        const float l = lo[bestAxis];
        const float scale = kBins / (hi[bestAxis] - l);
        Item* mid = std::partition(begin, end, [&](const Item& n) {
            return binOf(centreOf(&n)[bestAxis], l, scale) <= bestBin;
        });
        return mid == begin || mid == end ? nullptr : mid;
    }

    // Half the leaves on each side, by their centres along the longest axis.
    static Item* halvedSplit(Item* begin, Item* end) {
        btVector3 lo = centreOf(begin), hi = lo;
        for (Item* it = begin; it != end; ++it) {
            lo.setMin(centreOf(it));
            hi.setMax(centreOf(it));
        }
        const int axis = (hi - lo).maxAxis();
        Item* mid = begin + (end - begin) / 2;
        std::nth_element(begin, mid, end, [axis](const Item& a, const Item& b) {
            return centreOf(&a)[axis] < centreOf(&b)[axis];
        });
        return mid;
    }

    static int binOf(float c, float lo, float scale) {
        const float f = (c - lo) * scale;
        return f >= kBins - 1 ? kBins - 1 : f > 0 ? static_cast<int>(f) : 0;
    }

    static btDbvtVolume merged(const btDbvtVolume& a, const btDbvtVolume& b) {
        btDbvtVolume r;
        Merge(a, b, r);
        return r;
    }

    std::vector<btDbvtNode*> spare_;

public:
    ~Builder() {
        for (btDbvtNode* n : spare_) btAlignedFree(n);
    }
};

}  // namespace

btDbvtNode* newTreeNode() {
    return allocateNode();
}

void freeTreeNode(btDbvtNode* n) {
    btAlignedFree(n);
}

void bulkBuild(btDbvt& tree, const std::vector<BulkLeaf>& added) {
    std::vector<Item> all;
    std::vector<btDbvtNode*> spare;
    all.reserve(static_cast<std::size_t>(tree.m_leaves) + added.size());
    spare.reserve(static_cast<std::size_t>(tree.m_leaves));
    if (tree.m_root) {
        std::vector<btDbvtNode*> stack{tree.m_root};
        while (!stack.empty()) {
            btDbvtNode* n = stack.back();
            stack.pop_back();
            if (n->isleaf()) {
                all.push_back({n->volume, n, nullptr});
            } else {
                spare.push_back(n);
                stack.push_back(n->childs[1]);
                stack.push_back(n->childs[0]);
            }
        }
    }
    for (const BulkLeaf& a : added) all.push_back({a.leaf->volume, a.leaf, a.inner});
    tree.m_root = nullptr;
    tree.m_leaves = static_cast<int>(all.size());
    if (all.empty()) return;
    Builder builder(std::move(spare));
    tree.m_root = builder.build(all.data(), all.data() + all.size(), nullptr, 0);
    // The node brought by the leaf before the first split point is left over (or one more).
    for (const Item& i : all)
        if (i.inner) btAlignedFree(i.inner);
}

}  // namespace ck::physics_detail

// A top-down binned build of the broadphase tree (see tree_bulk_build.h).
#include "platform/physics/tree_bulk_build.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>

namespace ck::physics_detail {

namespace {

// Bins per axis when looking for a split: finer bins barely change the tree of a field.
constexpr int kBins = 16;
// Below this depth a split follows the surface measure; deeper, the leaves are halved by count,
// so that no set of leaves (however it is spread) makes the build recurse without bound.
constexpr int kMeasuredDepth = 48;

// One leaf to place: its box kept beside it (the splits read every box many times), its node,
// and for an added leaf the spare node it brought.
struct Item {
    btDbvtVolume volume;
    btDbvtNode* node;
    btDbvtNode* inner;
};

float halfSurface(const btDbvtVolume& v) {
    const btVector3 d = v.Maxs() - v.Mins();
    return d.x() * d.y() + d.y() * d.z() + d.z() * d.x();
}

// A centre's coordinate as a sort key: a box with no number in it sorts last, so that the
// ordering stays a strict one.
float keyOf(const Item& i, int axis) {
    const float c = i.volume.Center()[axis];
    return std::isnan(c) ? std::numeric_limits<float>::infinity() : c;
}

btDbvtVolume merged(const btDbvtVolume& a, const btDbvtVolume& b) {
    btDbvtVolume r;
    Merge(a, b, r);
    return r;
}

int binOf(float c, float lo, float scale) {
    const float f = (c - lo) * scale;
    return f >= kBins - 1 ? kBins - 1 : f > 0 ? static_cast<int>(f) : 0;
}

// The split of least summed surface times leaves over kBins bins of the centres, on the best
// axis; null when every centre is in one place.
Item* measuredSplit(Item* begin, Item* end) {
    btVector3 lo = begin->volume.Center(), hi = lo;
    for (Item* it = begin; it != end; ++it) {
        const btVector3 c = it->volume.Center();
        lo.setMin(c);
        hi.setMax(c);
    }
    int bestAxis = -1, bestBin = 0;
    float bestCost = 0;
    for (int axis = 0; axis < 3; ++axis) {
        const float extent = hi[axis] - lo[axis];
        if (!(extent > 0) || !std::isfinite(extent)) continue;
        const float scale = kBins / extent;
        std::array<int, kBins> counts{};
        std::array<btDbvtVolume, kBins> boxes;
        for (Item* it = begin; it != end; ++it) {
            const int b = binOf(it->volume.Center()[axis], lo[axis], scale);
            boxes[b] = counts[b]++ == 0 ? it->volume : merged(boxes[b], it->volume);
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
    Item* mid = std::partition(begin, end, [&](const Item& i) {
        return binOf(i.volume.Center()[bestAxis], l, scale) <= bestBin;
    });
    return mid == begin || mid == end ? nullptr : mid;
}

// Half the leaves on each side, by their centres along the longest axis.
Item* halvedSplit(Item* begin, Item* end) {
    btVector3 lo = begin->volume.Center(), hi = lo;
    for (Item* it = begin; it != end; ++it) {
        lo.setMin(it->volume.Center());
        hi.setMax(it->volume.Center());
    }
    const int axis = (hi - lo).maxAxis();
    Item* mid = begin + (end - begin) / 2;
    std::nth_element(begin, mid, end, [axis](const Item& a, const Item& b) {
        return keyOf(a, axis) < keyOf(b, axis);
    });
    return mid;
}

class Builder {
public:
    explicit Builder(std::vector<btDbvtNode*> spare) : spare_(std::move(spare)) {}
    ~Builder() {
        for (btDbvtNode* n : spare_) freeTreeNode(n);
    }
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    btDbvtNode* build(Item* begin, Item* end, btDbvtNode* parent, int depth) {
        if (end - begin == 1) {
            begin->node->parent = parent;
            return begin->node;
        }
        Item* mid = depth < kMeasuredDepth ? measuredSplit(begin, end) : nullptr;
        if (!mid) mid = halvedSplit(begin, end);
        // The node of a split is the one the first leaf after it brought, where there is one:
        // next to that leaf in memory, and so near the leaves below it, which a leaf's walk up
        // the tree reads.
        btDbvtNode* node = mid->inner;
        mid->inner = nullptr;
        if (!node) node = takeSpare();
        node->parent = parent;
        node->childs[0] = build(begin, mid, node, depth + 1);
        node->childs[1] = build(mid, end, node, depth + 1);
        Merge(node->childs[0]->volume, node->childs[1]->volume, node->volume);
        return node;
    }

private:
    btDbvtNode* takeSpare() {
        if (spare_.empty()) return newTreeNode();
        btDbvtNode* n = spare_.back();
        spare_.pop_back();
        return n;
    }

    std::vector<btDbvtNode*> spare_;
};

}  // namespace

btDbvtNode* newTreeNode() {
    return new (btAlignedAlloc(sizeof(btDbvtNode), 16)) btDbvtNode();
}

void freeTreeNode(btDbvtNode* n) {
    btAlignedFree(n);
}

void bulkBuild(btDbvt& tree, const std::vector<NewLeaf>& added) {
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
    for (const NewLeaf& a : added) all.push_back({a.leaf->volume, a.leaf, a.inner});
    tree.m_root = nullptr;
    tree.m_leaves = static_cast<int>(all.size());
    tree.m_opath = 0;
    Builder builder(std::move(spare));
    if (!all.empty()) tree.m_root = builder.build(all.data(), all.data() + all.size(), nullptr, 0);
    // The nodes no split took: one per build at least (n leaves need n - 1 inner nodes).
    for (const Item& i : all)
        if (i.inner) freeTreeNode(i.inner);
}

}  // namespace ck::physics_detail

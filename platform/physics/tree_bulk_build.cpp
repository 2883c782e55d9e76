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

btVector3 centreOf(const btDbvtNode* n) {
    return n->volume.Center();
}

class Builder {
public:
    explicit Builder(std::vector<btDbvtNode*> spare) : spare_(std::move(spare)) {}

    btDbvtNode* build(btDbvtNode** begin, btDbvtNode** end, btDbvtNode* parent, int depth) {
        const std::ptrdiff_t count = end - begin;
        if (count == 1) {
            (*begin)->parent = parent;
            return *begin;
        }
        btDbvtNode** mid = depth < kMeasuredDepth ? measuredSplit(begin, end) : nullptr;
        if (!mid) mid = halvedSplit(begin, end);
        btDbvtNode* node = internalNode();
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
    static btDbvtNode** measuredSplit(btDbvtNode** begin, btDbvtNode** end) {
        btVector3 lo = centreOf(*begin), hi = lo;
        for (btDbvtNode** it = begin; it != end; ++it) {
            const btVector3 c = centreOf(*it);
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
            for (btDbvtNode** it = begin; it != end; ++it) {
                const int b = binOf(centreOf(*it)[axis], lo[axis], scale);
                if (counts[b]++ == 0) {
                    boxes[b] = (*it)->volume;
                } else {
                    Merge(boxes[b], (*it)->volume, boxes[b]);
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
        btDbvtNode** mid = std::partition(begin, end, [&](const btDbvtNode* n) {
            return binOf(centreOf(n)[bestAxis], l, scale) <= bestBin;
        });
        return mid == begin || mid == end ? nullptr : mid;
    }

    // Half the leaves on each side, by their centres along the longest axis.
    static btDbvtNode** halvedSplit(btDbvtNode** begin, btDbvtNode** end) {
        btVector3 lo = centreOf(*begin), hi = lo;
        for (btDbvtNode** it = begin; it != end; ++it) {
            lo.setMin(centreOf(*it));
            hi.setMax(centreOf(*it));
        }
        const int axis = (hi - lo).maxAxis();
        btDbvtNode** mid = begin + (end - begin) / 2;
        std::nth_element(begin, mid, end, [axis](const btDbvtNode* a, const btDbvtNode* b) {
            return centreOf(a)[axis] < centreOf(b)[axis];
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
};

}  // namespace

btDbvtNode* newTreeLeaf() {
    btDbvtNode* n = allocateNode();
    n->childs[1] = nullptr;  // what makes it a leaf
    return n;
}

void bulkBuild(btDbvt& tree, const std::vector<btDbvtNode*>& leaves) {
    std::vector<btDbvtNode*> all;
    std::vector<btDbvtNode*> spare;
    all.reserve(static_cast<std::size_t>(tree.m_leaves) + leaves.size());
    spare.reserve(static_cast<std::size_t>(tree.m_leaves));
    if (tree.m_root) {
        std::vector<btDbvtNode*> stack{tree.m_root};
        while (!stack.empty()) {
            btDbvtNode* n = stack.back();
            stack.pop_back();
            if (n->isleaf()) {
                all.push_back(n);
            } else {
                spare.push_back(n);
                stack.push_back(n->childs[1]);
                stack.push_back(n->childs[0]);
            }
        }
    }
    all.insert(all.end(), leaves.begin(), leaves.end());
    tree.m_root = nullptr;
    tree.m_leaves = static_cast<int>(all.size());
    if (all.empty()) return;
    Builder builder(std::move(spare));
    tree.m_root = builder.build(all.data(), all.data() + all.size(), nullptr, 0);
}

}  // namespace ck::physics_detail

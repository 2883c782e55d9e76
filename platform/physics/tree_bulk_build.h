// Internal to platform/physics (included only by its .cpp files): building the broadphase tree in
// one pass from many leaves.
//
// Putting leaves in one at a time walks the tree from the root for each of them, and a field
// spawned in rows makes that walk longer with every row. After a mass spawn the whole tree is
// built again top down instead, splitting each set of leaves where the summed surface of the two
// halves' boxes, weighted by their leaf counts, is least (binned along every axis): the measure
// of a tree that the steady frames' queries pay for.
#pragma once

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include <vector>

namespace ck::physics_detail {

// Nodes for a tree, allocated and freed as the tree does its own.
btDbvtNode* newTreeNode();
void freeTreeNode(btDbvtNode* n);

// A new leaf (volume and data set, childs[1] null) and one more node the build may use inside
// the tree; both made when the leaf's collider joined, next to its other data in memory.
struct BulkLeaf {
    btDbvtNode* leaf;
    btDbvtNode* inner;
};
// Rebuilds `tree` over the leaves it has and the new ones. The tree's internal nodes and the
// ones the new leaves bring are reused; what is left over is freed.
void bulkBuild(btDbvt& tree, const std::vector<BulkLeaf>& added);

}  // namespace ck::physics_detail

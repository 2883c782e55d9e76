// Internal to platform/physics (included only by its .cpp files): building the broadphase tree in
// one pass from many leaves.
//
// Putting leaves in one at a time walks the tree from the root for each of them, and a field
// spawned in rows makes that walk longer with every row. After a mass spawn the whole tree is
// built again top down instead, splitting each set of leaves where the summed surface of the two
// halves' boxes, weighted by their leaf counts, is least (binned along every axis): the measure
// of a tree that the steady frames' queries pay for.
#pragma once

#include <vector>

struct btDbvt;
struct btDbvtNode;

namespace ck::physics_detail {

// A node allocated (and later freed) the way the tree allocates its own.
btDbvtNode* newTreeNode();
void freeTreeNode(btDbvtNode* n);

// A leaf waiting to join the tree: its node (volume and data set, childs[1] null) and one more
// node for the inside of the tree. Both are made when the collider joins, between its other
// blocks on the heap, where putting the leaf in at once would have made the tree's two nodes:
// the steady frames' loops over the field read memory in the order it was made.
struct NewLeaf {
    btDbvtNode* leaf;
    btDbvtNode* inner;
};

// Rebuilds `tree` over the leaves it has and the added ones. The tree's internal nodes and the
// ones the added leaves bring are used for the new tree's inside; what is left over is freed.
// The same leaves in the same order always give the same tree.
void bulkBuild(btDbvt& tree, const std::vector<NewLeaf>& added);

}  // namespace ck::physics_detail

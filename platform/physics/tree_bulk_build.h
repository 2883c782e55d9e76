// Internal to platform/physics: building the broadphase tree in one pass from many leaves.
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

// A leaf node for a tree that the caller fills (volume, data) and hands to bulkBuild; freed by
// the tree like its own nodes.
btDbvtNode* newTreeLeaf();
// Rebuilds `tree` over the leaves it has and the new `leaves` (from newTreeLeaf). The tree's
// internal nodes are reused; the new ones are allocated as the tree allocates its own.
void bulkBuild(btDbvt& tree, const std::vector<btDbvtNode*>& leaves);

}  // namespace ck::physics_detail

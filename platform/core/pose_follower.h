// PoseFollower: something that keeps its own copy of an object's world pose (a collider's place in
// the physics world) and is told when that copy may have gone stale.
//
// An object tells its followers, and those of every object below it, whenever its local transform
// or its parent changes. The follower's owner keeps one bit per follower and, when it next looks,
// visits only the marked ones instead of asking every object for its pose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ck {

class PoseFollower {
public:
    // Sets the follower's bit in its owner's marks.
    void poseMoved() const { (*marks_)[slot_ >> 6] |= std::uint64_t{1} << (slot_ & 63); }
    // Where the bit lives: the owner's bit words (big enough for `slot`) and the bit's index.
    void followInto(std::vector<std::uint64_t>& marks, std::size_t slot) {
        marks_ = &marks;
        slot_ = slot;
    }
    std::size_t slot() const { return slot_; }
    bool marks() const { return marks_ != nullptr; }

private:
    friend class Object;
    std::vector<std::uint64_t>* marks_ = nullptr;
    std::size_t slot_ = 0;
    PoseFollower* nextFollower_ = nullptr;  // the object's next follower
};

}  // namespace ck

// PoseFollower: something that keeps its own copy of an object's world pose (a collider's place in
// the physics world) and is told when that copy may have gone stale.
//
// An object whose local transform or parent changes is noted by its scene (Scene::trackMoves).
// The follower's owner keeps one bit per follower; when it next looks it takes the scene's notes,
// has each noted object set the bits of its followers and of those below it
// (Object::tellFollowers), and visits only the marked ones instead of asking every object for its
// pose.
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

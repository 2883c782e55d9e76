// RoutineFrames: the storage a scene's routines keep their frames in. Shots and deaths start
// routines many times a second (a timed give-back to the pool each), so a frame that a routine
// leaves when it ends is kept, by size, for the next routine of that size instead of going back
// to the heap. It belongs to the scene's RoutineScheduler and goes with it, after every routine.
#pragma once

#include <cstddef>
#include <vector>

namespace ck {

class RoutineFrames {
public:
    RoutineFrames() = default;
    RoutineFrames(const RoutineFrames&) = delete;
    RoutineFrames& operator=(const RoutineFrames&) = delete;
    ~RoutineFrames();

    // Storage of `bytes` (a frame plus its header): a kept block of that size, or a new one.
    void* take(std::size_t bytes);
    // Keeps the block for the next take of the same size.
    void give(void* block, std::size_t bytes) noexcept;
    // Blocks handed out and not given back.
    std::size_t outstanding() const { return outstanding_; }

private:
    struct Kept {
        Kept* next;
    };
    struct SizeClass {
        std::size_t bytes;
        Kept* head;
    };
    SizeClass* classOf(std::size_t bytes);

    // Routines come in a handful of sizes; a short list searched in order is enough.
    std::vector<SizeClass> classes_;
    std::size_t outstanding_ = 0;
};

}  // namespace ck

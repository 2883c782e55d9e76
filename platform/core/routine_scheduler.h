// RoutineScheduler: keeps the scene's suspended timed routines and resumes them when due.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/routine.h"

namespace ck {

class Component;
using RoutineId = std::uint64_t;

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine up to its first wait and keeps it if it did not finish.
    RoutineId start(const Component& owner, Routine routine, const Clock& clock);
    void stop(RoutineId id);
    void stopAll(const Component& owner);
    // Routine phase: resumes seconds- and next-frame waits that are due.
    void resumeDue(const Clock& clock);
    // End-of-frame phase.
    void resumeEndOfFrame(const Clock& clock);
    std::size_t size() const;
    // Destroys every routine (scene teardown).
    void clear();

private:
    struct Entry {
        Routine::Handle handle;
        const Component* owner;
        RoutineId id;
        double wakeAt;
        std::uint64_t suspendedInFrame;
        bool running;
        bool stopped;
    };
    void resume(std::size_t index, const Clock& clock);
    // Marks a live entry stopped; its owner is alive (a destroyed component's routines are all
    // stopped while it is destroyed).
    void markStopped(Entry& e);
    void compact();

    std::vector<Entry> entries_;
    bool stoppedKept_ = false;  // some entry is stopped and not erased yet
    RoutineId nextId_ = 1;
    int depth_ = 0;  // > 0 while resuming; entries are only erased at depth 0
};

}  // namespace ck

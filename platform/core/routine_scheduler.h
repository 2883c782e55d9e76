// RoutineScheduler: keeps the scene's suspended timed routines and resumes them when due.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/routine.h"
#include "platform/core/routine_frames.h"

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
    // Where the routines of this scene's components keep their frames.
    RoutineFrames& frames() { return frames_; }

private:
    struct Entry {
        Routine::Handle handle;
        const Component* owner;
        RoutineId id;
        double wakeAt;
        std::uint64_t suspendedInFrame;
        bool running;
        bool stopped;
        // The wait the routine is suspended in, kept here so that a walk of the entries does not
        // reach into every routine's frame (None while it runs, once stopped, before it starts).
        WaitKind wait;
    };
    void resume(std::size_t index, const Clock& clock);
    // Marks a live entry stopped; its owner is alive (a destroyed component's routines are all
    // stopped while it is destroyed).
    void markStopped(Entry& e);
    // Records the wait `e` is in now, for the counts and the earliest wake below.
    void noteWait(Entry& e, WaitKind wait);
    void compact();

    // Declared first, so it goes after every routine whose frame it holds.
    RoutineFrames frames_;
    std::vector<Entry> entries_;
    std::size_t stoppedKept_ = 0;  // entries stopped and not erased yet
    // Live entries waiting for the next frame and for the end of the frame: a phase that has
    // none of its kind to resume does not walk the entries.
    std::size_t nextFrameWaits_ = 0, endOfFrameWaits_ = 0;
    // No seconds-wait is due before this time (a bound, made exact by each walk).
    double earliestWake_ = std::numeric_limits<double>::infinity();
    RoutineId nextId_ = 1;
    int depth_ = 0;  // > 0 while resuming; entries are only erased at depth 0
};

}  // namespace ck

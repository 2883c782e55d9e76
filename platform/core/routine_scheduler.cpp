#include "platform/core/routine_scheduler.h"

#include <algorithm>

#include "platform/core/component.h"

namespace ck {

namespace {

// Stopped entries are erased once there are this many, or once they are half of all: the walks
// skip them meanwhile, and a long run of shots keeps hundreds of timers going.
constexpr std::size_t kCompactAt = 64;

}  // namespace

RoutineScheduler::~RoutineScheduler() { clear(); }

void RoutineScheduler::clear() {
    for (auto& e : entries_)
        if (e.handle && !e.running) e.handle.destroy();
    entries_.clear();
    stoppedKept_ = 0;
    nextFrameWaits_ = endOfFrameWaits_ = 0;
    earliestWake_ = std::numeric_limits<double>::infinity();
}

void RoutineScheduler::noteWait(Entry& e, WaitKind wait) {
    if (e.wait == WaitKind::NextFrame) --nextFrameWaits_;
    if (e.wait == WaitKind::EndOfFrame) --endOfFrameWaits_;
    e.wait = wait;
    if (wait == WaitKind::NextFrame) ++nextFrameWaits_;
    if (wait == WaitKind::EndOfFrame) ++endOfFrameWaits_;
    if (wait == WaitKind::Seconds) earliestWake_ = std::min(earliestWake_, e.wakeAt);
}

void RoutineScheduler::markStopped(Entry& e) {
    e.stopped = true;
    ++stoppedKept_;
    --e.owner->liveRoutines_;
    noteWait(e, WaitKind::None);
}

RoutineId RoutineScheduler::start(const Component& owner, Routine routine, const Clock& clock) {
    Routine::Handle h = routine.release();
    if (!h) return 0;
    RoutineId id = nextId_++;
    entries_.push_back({h, &owner, id, 0.0, clock.frameCount, false, false, WaitKind::None});
    ++owner.liveRoutines_;
    resume(entries_.size() - 1, clock);
    compact();
    return id;
}

void RoutineScheduler::resume(std::size_t index, const Clock& clock) {
    Routine::Handle h = entries_[index].handle;
    noteWait(entries_[index], WaitKind::None);
    entries_[index].running = true;
    ++depth_;
    h.resume();
    --depth_;
    // The vector may have grown during the resume; index stays valid because erasure waits for
    // depth 0.
    Entry& e = entries_[index];
    e.running = false;
    if (e.stopped || h.done()) {
        h.destroy();
        e.handle = {};
        if (!e.stopped) markStopped(e);
        return;
    }
    auto& p = h.promise();
    e.suspendedInFrame = clock.frameCount;
    e.wakeAt = clock.time + static_cast<double>(p.seconds);
    noteWait(e, p.wait);
}

void RoutineScheduler::stop(RoutineId id) {
    for (auto& e : entries_) {
        if (e.id != id || e.stopped) continue;
        markStopped(e);
        if (!e.running) {
            e.handle.destroy();
            e.handle = {};
        }
    }
}

void RoutineScheduler::stopAll(const Component& owner) {
    // Nothing of its own to stop: the walk would find nothing and compact nothing of it.
    if (owner.liveRoutines_ == 0) return;
    for (auto& e : entries_) {
        if (e.owner != &owner || e.stopped) continue;
        markStopped(e);
        if (!e.running) {
            e.handle.destroy();
            e.handle = {};
        }
    }
    compact();
}

void RoutineScheduler::resumeDue(const Clock& clock) {
    // Nothing waits for this frame and no wait has run out: the walk would resume nothing.
    if (nextFrameWaits_ == 0 && !(clock.time >= earliestWake_)) {
        compact();
        return;
    }
    // The walk finds the earliest of the waits it leaves; resumed and new ones add theirs.
    earliestWake_ = std::numeric_limits<double>::infinity();
    double earliestLeft = earliestWake_;
    std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& e = entries_[i];
        if (e.stopped || e.running) continue;
        const bool waitedThisFrame = e.suspendedInFrame >= clock.frameCount;
        if (e.wait == WaitKind::Seconds) {
            if (waitedThisFrame || !(clock.time >= e.wakeAt)) {
                earliestLeft = std::min(earliestLeft, e.wakeAt);
                continue;
            }
            resume(i, clock);
        } else if (e.wait == WaitKind::NextFrame && !waitedThisFrame) {
            resume(i, clock);
        }
    }
    earliestWake_ = std::min(earliestWake_, earliestLeft);
    compact();
}

void RoutineScheduler::resumeEndOfFrame(const Clock& clock) {
    if (endOfFrameWaits_ == 0) {
        compact();
        return;
    }
    std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Entry& e = entries_[i];
        if (e.stopped || e.running) continue;
        // Only routines that were waiting when the phase began: one that waits again from inside
        // this phase (or starts in it) is resumed at the end of the next frame.
        if (e.wait == WaitKind::EndOfFrame) resume(i, clock);
    }
    compact();
}

void RoutineScheduler::compact() {
    // Stopped entries are skipped everywhere, so when they go is not seen; only the walk costs.
    if (depth_ > 0 || stoppedKept_ == 0) return;
    if (stoppedKept_ < kCompactAt && stoppedKept_ * 2 < entries_.size()) return;
    std::erase_if(entries_, [](const Entry& e) { return e.stopped && !e.running; });
    // At depth 0 nothing runs, so every stopped entry has gone.
    stoppedKept_ = 0;
}

std::size_t RoutineScheduler::size() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.stopped; }));
}

}  // namespace ck

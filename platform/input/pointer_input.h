// PointerInput: the primary pointer (a finger, or the left mouse button) as the game reads it.
//
// Whoever drives the loop (the window, a script, the built-in player) feeds raw events at any time
// between frames: press(px), move(px), release(), cancel(). They queue up; in beginFrame the queue
// is latched, so during the whole frame (per-frame hooks, routines, the next physics steps) the
// game reads one consistent state:
//   pressedThisFrame()   a press arrived since the previous frame (the pointer went down)
//   releasedThisFrame()  a release arrived since the previous frame (the pointer went up)
//   cancelledThisFrame() a cancel arrived since the previous frame: the hold was taken away (the
//                        page hidden, focus lost), not ended by the player; no release edge
//   isHeld()             the pointer is down after the queued events
//   position()           the last position given, in screen pixels, origin top left, y down
// A press and a release queued before the same frame are both seen in that frame: both edges are
// true and isHeld() is false. Edges last exactly one frame. A press while already down and a
// release while already up are not edges (the position still moves to a press's point).
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/core/scene.h"

namespace ck {

class PointerInput : public LoopSystem {
public:
    void press(Vec2 screenPx);
    void move(Vec2 screenPx);
    void release();
    void cancel();

    bool pressedThisFrame() const { return pressed_; }
    bool releasedThisFrame() const { return released_; }
    bool cancelledThisFrame() const { return cancelled_; }
    bool isHeld() const { return held_; }
    Vec2 position() const { return position_; }

    // Latches the events queued since the previous frame.
    void beginFrame(const Clock&) override;

private:
    enum class Kind { Press, Move, Release, Cancel };
    struct Event {
        Kind kind;
        Vec2 px;
    };
    std::vector<Event> queue_;
    bool pressed_ = false, released_ = false, cancelled_ = false, held_ = false;
    Vec2 position_{};
};

}  // namespace ck

// FrameLoop: runs one frame of the scene at a time, for a frame length given by the caller.
//
// The window feeds real frame times; tests, scripts and the built-in player feed fixed ones, so
// every run is exact and repeatable. Phases of one frame:
//   1. the clock advances: scaled time = min(frame length × time scale, 1/3 s);
//   2. physics steps that are due, each of 0.02 s of scaled time (deltaTime reads the step
//      length): pending first-frame hooks, onPhysicsStep hooks, each LoopSystem's simulate, then
//      each LoopSystem's afterStep (contact reports);
//   3. each LoopSystem's beginFrame (input edges);
//   4. pending first-frame hooks, then onFrame hooks (deltaTime reads the frame's scaled time);
//   5. timed routines that are due; 6. end-of-frame waits; 7. destructions;
//   8. each LoopSystem's endFrame.
#pragma once

#include "platform/core/scene.h"

namespace ck {

class FrameLoop {
public:
    explicit FrameLoop(Scene& scene) : scene_(scene) {}
    // Runs one frame that lasted `realSeconds` of real time.
    void advance(float realSeconds);
    // Physics steps run so far.
    std::uint64_t stepCount() const { return steps_; }

private:
    Scene& scene_;
    double accumulator_ = 0;
    std::uint64_t steps_ = 0;
};

}  // namespace ck

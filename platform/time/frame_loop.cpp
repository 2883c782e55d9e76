/*
 * Splits each frame's scaled time into fixed physics steps, then makes one variable-length pass
 * over the scene. Time short of a full step waits in the accumulator for a later call, so a frame
 * may run no step or several.
 */
#include "platform/time/frame_loop.h"

#include <algorithm>
#include <cmath>

namespace ck {

void FrameLoop::advance(float realSeconds) {
    Clock& clock = scene_.clock();
    if (!std::isfinite(realSeconds) || realSeconds < 0) realSeconds = 0;
    float scale = std::isfinite(clock.timeScale) ? std::max(clock.timeScale, 0.0f) : 0.0f;
    // The cap bounds catch-up work: a 2 s stall at scale 1 adds 1/3 s, which is 16 or 17 steps
    // depending on the carry.
    float scaled = std::min(realSeconds * scale, Clock::kMaxFrameTime);

    ++clock.frameCount;
    clock.unscaledDeltaTime = realSeconds;
    clock.unscaledTime += realSeconds;
    clock.time += scaled;

    // The accumulator is double so that 1/60 s frames and 0.02 s steps line up without drift;
    // the tolerance absorbs the float rounding of the frame length itself.
    accumulator_ += scaled;
    clock.inPhysicsStep = true;
    clock.deltaTime = Clock::kFixedStep;
    while (accumulator_ + 1e-6 >= Clock::kFixedStep) {
        accumulator_ -= Clock::kFixedStep;
        ++steps_;
        scene_.runPendingFirstFrames();
        scene_.runPhysicsStepHooks();
        for (LoopSystem* s : scene_.loopSystems()) s->simulate(Clock::kFixedStep);
        for (LoopSystem* s : scene_.loopSystems()) s->afterStep();
    }
    // The tolerance can let a step start slightly early and leave a tiny negative remainder.
    if (accumulator_ < 0) accumulator_ = 0;
    clock.inPhysicsStep = false;
    clock.deltaTime = scaled;

    for (LoopSystem* s : scene_.loopSystems()) s->beginFrame(clock);
    scene_.runPendingFirstFrames();
    scene_.runFrameHooks();
    scene_.routines().resumeDue(clock);
    scene_.routines().resumeEndOfFrame(clock);
    scene_.runDestructions();
    for (LoopSystem* s : scene_.loopSystems()) s->endFrame(clock);
}

}  // namespace ck

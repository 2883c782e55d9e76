// Clock: the frame's time readings, owned by the scene and advanced by the frame loop.
#pragma once

#include <cstdint>

namespace ck {

struct Clock {
    static constexpr float kFixedStep = 0.02f;     // physics step, in scaled seconds
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;  // cap on one frame's scaled time

    // Scaled time of the current frame; inside a physics step, the step length.
    float deltaTime = 0;
    // Real time of the current frame, before scaling and capping.
    float unscaledDeltaTime = 0;
    // 0 stops physics steps, scaled routines and every timer fed by deltaTime.
    float timeScale = 1;
    // Scaled time since the scene started (double so long runs keep their precision).
    double time = 0;
    double unscaledTime = 0;
    std::uint64_t frameCount = 0;
    bool inPhysicsStep = false;
};

}  // namespace ck

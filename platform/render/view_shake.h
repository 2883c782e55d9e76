// ViewShake: a short shake of the drawn 3D view, for hits the player should feel.
//
// Only the picture moves: the camera the game aims and projects with is untouched, so a shake
// changes no ray, no aim point and no screen position the game computes. The shake is a scene
// system; it fades over its length in real (unscaled) time, advanced at the end of each frame, and
// the renderer adds offset() to its view. Headless runs keep it too (it only counts down).
#pragma once

#include "platform/core/math.h"
#include "platform/core/scene.h"

namespace ck {

class ViewShake : public LoopSystem {
public:
    // Shakes for `seconds` with `amplitude` world units at the start. A shake already running
    // keeps whichever of the two is stronger now. Negative or non-finite values start nothing.
    void start(float seconds, float amplitude);
    bool active() const { return left_ > 0; }
    // Seconds of shake left.
    float left() const { return left_; }
    // The view's displacement now, in eye space (x right, y up); zero when still.
    Vec3 offset() const;

    void endFrame(const Clock& clock) override;

private:
    float left_ = 0;
    float length_ = 0;
    float amplitude_ = 0;
    float phase_ = 0;
};

}  // namespace ck

// ViewShake: the fading displacement of the drawn view.
#include "platform/render/view_shake.h"

#include <cmath>

namespace ck {

namespace {
bool usable(float v) {
    return std::isfinite(v) && v > 0;
}
}  // namespace

void ViewShake::start(float seconds, float amplitude) {
    if (!usable(seconds) || !usable(amplitude)) return;
    // Compare strengths now: a fresh small knock never cuts a big shake short.
    const float current = active() ? amplitude_ * (left_ / length_) : 0.0f;
    if (amplitude < current) return;
    left_ = seconds;
    length_ = seconds;
    amplitude_ = amplitude;
}

Vec3 ViewShake::offset() const {
    if (!active()) return {};
    const float f = left_ / length_;
    const float a = amplitude_ * f * f;
    // Two unrelated frequencies so the view wobbles rather than sliding along a line.
    return {a * std::sin(phase_ * 67.0f), a * std::sin(phase_ * 83.0f + 1.1f), 0};
}

void ViewShake::endFrame(const Clock& clock) {
    const float dt = clock.unscaledDeltaTime;
    if (!std::isfinite(dt) || dt <= 0 || !active()) return;
    phase_ += dt;
    left_ = left_ > dt ? left_ - dt : 0.0f;
}

}  // namespace ck

// DensityGovernor: runs of frame intervals in, a stepped drawing density out.
#include "platform/window/density_governor.h"

#include <algorithm>
#include <cmath>

namespace ck {

namespace {

// The display's frame is looked for between 240 Hz and 24 Hz: a run outside says nothing of it.
constexpr double kQuickestDisplayMs = 1000.0 / 240;
constexpr double kSlowestDisplayMs = 1000.0 / 24;

double validCeiling(double ceiling) {
    return std::isfinite(ceiling) ? std::clamp(ceiling, 1.0, 8.0) : 1.0;
}

}  // namespace

DensityGovernor::DensityGovernor(double ceiling)
    : ceiling_(validCeiling(ceiling)), density_(ceiling_) {}

void DensityGovernor::setCeiling(double ceiling) {
    ceiling_ = validCeiling(ceiling);
    density_ = std::min(density_, ceiling_);
}

void DensityGovernor::interrupt() {
    runFrames_ = 0;
    runMs_ = 0;
}

bool DensityGovernor::frame(double intervalMs) {
    if (!std::isfinite(intervalMs) || intervalMs <= 0) return false;
    runMs_ += std::min(intervalMs, 1000.0);
    if (++runFrames_ < kRun) return false;
    const double mean = runMs_ / runFrames_;
    interrupt();
    if (mean >= kQuickestDisplayMs && mean <= kSlowestDisplayMs &&
        (displayMs_ == 0 || mean < displayMs_))
        displayMs_ = mean;
    // The run after a step pays for the new buffer and the layout: no verdict on it.
    if (settling_) {
        settling_ = false;
        return false;
    }
    return verdict(mean);
}

bool DensityGovernor::verdict(double meanMs) {
    if (displayMs_ == 0) return false;
    if (runsSinceUp_ >= 0 && ++runsSinceUp_ > kFailedWithinRuns) {
        runsSinceUp_ = -1;  // the step up held: the next one may come as soon as the first
        upAfterRuns_ = kUpAfterRuns;
    }
    if (meanMs > displayMs_ * kSlow) {
        quickRuns_ = 0;
        if (density_ <= 1.0) return false;
        if (runsSinceUp_ >= 0 && runsSinceUp_ <= kFailedWithinRuns)
            upAfterRuns_ = std::min(upAfterRuns_ * 2, kMostUpAfterRuns);
        runsSinceUp_ = -1;
        step(std::max(1.0, density_ - kStep));
        return true;
    }
    if (meanMs >= displayMs_ * kQuick || density_ >= ceiling_) {
        quickRuns_ = 0;
        return false;
    }
    if (++quickRuns_ < upAfterRuns_) return false;
    quickRuns_ = 0;
    runsSinceUp_ = 0;
    step(std::min(ceiling_, density_ + kStep));
    return true;
}

void DensityGovernor::step(double to) {
    density_ = to;
    settling_ = true;
}

}  // namespace ck

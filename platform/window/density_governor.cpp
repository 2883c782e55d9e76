// DensityGovernor: runs of frame intervals in, a stepped drawing density out.
#include "platform/window/density_governor.h"

#include <algorithm>
#include <cmath>

namespace ck {

namespace {

// A ceiling that is not finite counts as 1, tested first because std::clamp would let a NaN
// through.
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
    // Settling frames are dropped before they reach the sums, so they neither fill a run nor raise
    // its mean.
    if (settleFrames_ > 0) {
        --settleFrames_;
        return false;
    }
    runMs_ += std::min(intervalMs, 1000.0);
    ++runFrames_;
    // At 25 ms a frame the run closes on its 20th frame, at 500 ms; at 200 ms it passes 500 ms on
    // the third but waits for the fourth.
    if (runFrames_ < kRun && (runMs_ < kRunMs || runFrames_ < kFewestInRun)) return false;
    const double mean = runMs_ / runFrames_;
    interrupt();
    return verdict(mean);
}

bool DensityGovernor::verdict(double meanMs) {
    // Counts runs since the last step up; -1 means no step up is on trial.
    if (runsSinceUp_ >= 0 && ++runsSinceUp_ > kFailedWithinRuns) {
        runsSinceUp_ = -1;  // the step up held: the next one may come as soon as the first
        upAfterRuns_ = kUpAfterRuns;
    }
    if (meanMs > kAimMs * kSlow) {
        quickRuns_ = 0;
        if (density_ <= 1.0) return false;
        // Slow again while the step up is on trial: the wait goes 4, 8, 16 runs and so on, held at
        // 120.
        if (runsSinceUp_ >= 0 && runsSinceUp_ <= kFailedWithinRuns)
            upAfterRuns_ = std::min(upAfterRuns_ * 2, kMostUpAfterRuns);
        runsSinceUp_ = -1;
        step(std::max(1.0, density_ - kStep));
        return true;
    }
    if (meanMs >= kAimMs * kQuick || density_ >= ceiling_) {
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
    settleFrames_ = kSettleFrames;
}

}  // namespace ck

// The weapons' cadence: a weapon's timer gathers the frame time (the gun) or the step time (the
// beam), and the weapon acts once for every interval the timer has reached. The time beyond the
// last interval is kept, so over a burst the weapon acts once per interval on average however the
// interval falls between frames, and every fire-rate level bought is felt at any frame rate: a
// frame longer than the interval acts as many times as fell due within it. A bound on the actions
// of one call keeps a hitch from firing an unbounded burst, and after acting the timer keeps less
// than one interval, so a long frame never carries the timer out of reach of the next action.
#pragma once

#include <cmath>

#include "platform/core/clock.h"

// Steady frames and steps add up to a hair under a whole interval in float (five steps of 0.02 s
// make 0.099999994, not 0.1): a timer this close to its interval has reached it.
inline constexpr float kCadenceTolerance = 1e-5f;

// Adds `elapsed` to `timer` and tells how many times the weapon acts now: once for each whole
// interval the timer holds, at most `most`; the timer keeps what lies beyond them (less than one
// interval). An interval of 0 or less acts once per call, the fastest a weapon can go; an
// infinite or undefined one never acts.
inline int advanceCadence(float& timer, float elapsed, float interval, int most) {
    timer += elapsed;
    if (!std::isfinite(timer)) timer = 0;
    if (!(interval > 0)) {
        if (std::isnan(interval)) return 0;
        timer = 0;
        return most > 0 ? 1 : 0;
    }
    int acts = 0;
    while (acts < most && timer >= interval * (1 - kCadenceTolerance)) {
        timer -= interval;
        if (timer < 0) timer = 0;
        ++acts;
    }
    if (timer >= interval) timer = std::fmod(timer, interval);
    return acts;
}

// The most actions one call may take at `interval` over `span` seconds: as many as fit in the
// span, plus the one the kept remainder can add. At least 1; held far below int's range.
inline int mostActionsIn(float span, float interval) {
    if (!(interval > 0)) return 1;
    const double fit = std::floor(static_cast<double>(span) / static_cast<double>(interval));
    constexpr double kBound = 1e6;
    return fit < kBound ? static_cast<int>(fit) + 1 : static_cast<int>(kBound);
}

// The most shots one frame may fire: what the longest frame the loop allows can hold.
inline int mostShotsPerFrame(float interval) {
    return mostActionsIn(ck::Clock::kMaxFrameTime, interval);
}

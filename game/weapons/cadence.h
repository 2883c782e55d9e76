// The weapons' cadence: a weapon's timer gathers the frame time (the gun) or the step time (the
// beam), and the weapon acts once the timer has reached its interval. The time beyond the interval
// is kept, so over a burst the weapon acts once per interval on average however the interval falls
// between frames, and every fire-rate level bought is felt. A weapon acts at most once per call,
// and after acting it keeps less than one interval: a long frame (a hitch) fires one shot and the
// burst goes on, instead of carrying the timer out of reach of the next shot.
#pragma once

#include <cmath>

// Steady frames and steps add up to a hair under a whole interval in float (five steps of 0.02 s
// make 0.099999994, not 0.1): a timer this close to its interval has reached it.
inline constexpr float kCadenceTolerance = 1e-5f;

// Adds `elapsed` to `timer` and tells whether the weapon acts now; if it does, the timer keeps
// what lies beyond the interval (less than one interval). An interval of 0 or less acts on every
// call, the fastest a weapon can go; an infinite or undefined one never acts.
inline bool advanceCadence(float& timer, float elapsed, float interval) {
    timer += elapsed;
    if (!std::isfinite(timer)) timer = 0;
    if (!(interval > 0)) {
        if (std::isnan(interval)) return false;
        timer = 0;
        return true;
    }
    if (!(timer >= interval * (1 - kCadenceTolerance))) return false;
    float rest = timer - interval;
    if (rest < 0) rest = 0;
    if (rest >= interval) rest = std::fmod(rest, interval);
    timer = rest;
    return true;
}

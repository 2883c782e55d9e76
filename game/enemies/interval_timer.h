// The game's interval rule: a timer that has accumulated `timer` seconds acts when
// timer / interval, rounded down, is exactly 1 — not 1 or more. A frame that overshoots to twice
// the interval therefore does not act, and since the timer only grows it never acts again until it
// is reset; an infinite or undefined quotient (an interval of 0) never acts.
#pragma once

#include <cmath>

inline bool reachedIntervalExactlyOnce(float timer, float interval) {
    float q = timer / interval;
    return std::isfinite(q) && std::floor(q) == 1.0f;
}

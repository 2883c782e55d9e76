// The interval rule of the weapons' timers: act when timer / interval, rounded down, equals
// exactly 1. A frame that carries the timer past twice the interval therefore does not act, and an
// infinite or undefined quotient (interval 0) never does. Computed in float without converting to
// an integer, so no value of the timer or interval can overflow.
#pragma once

#include <cmath>

inline bool cadenceDue(float timer, float interval) {
    return std::floor(timer / interval) == 1.0f;
}

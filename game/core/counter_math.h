// Arithmetic on the saved 32-bit counters (coins, level number) that cannot overflow, and the
// float-to-integer conversion of rewards that is defined for every float. A save edited by hand or
// a very long run must not turn a balance negative or reach undefined behaviour.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// a + b, held at the 32-bit limits instead of wrapping.
constexpr std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
    const std::int64_t sum = static_cast<std::int64_t>(a) + b;
    if (sum > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (sum < std::numeric_limits<std::int32_t>::min())
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum);
}

// Truncation toward zero, with values beyond the 32-bit range held at its limits and NaN read as 0.
inline std::int32_t truncateToInt32(float value) {
    if (std::isnan(value)) return 0;
    // 2^31 is exactly representable as a float; INT32_MAX is not.
    constexpr float kTwoPow31 = 2147483648.0f;
    if (value >= kTwoPow31) return std::numeric_limits<std::int32_t>::max();
    if (value < -kTwoPow31) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

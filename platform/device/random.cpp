// Range mappings of the shared random source.

#include "platform/device/random.h"

#include <algorithm>
#include <cmath>

namespace ck {

int Random::range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    // Up to 2^32 - 1 values; 64-bit arithmetic keeps the full int range free of overflow.
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejecting the top partial block keeps every value equally likely.
    const std::uint64_t limit = (std::uint64_t{1} << 32) - ((std::uint64_t{1} << 32) % span);
    std::uint64_t draw = next();
    while (draw >= limit) draw = next();
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(draw % span));
}

float Random::range(float min, float max) {
    if (!std::isfinite(min)) return 0.0f;
    if (!std::isfinite(max)) return min;
    // Dividing by 2^32 - 1 makes both ends reachable: the range is closed.
    const double t = static_cast<double>(next()) / 4294967295.0;
    const double value = static_cast<double>(min) + (static_cast<double>(max) - min) * t;
    const float lo = std::min(min, max);
    const float hi = std::max(min, max);
    return std::clamp(static_cast<float>(value), lo, hi);
}

}  // namespace ck

// Numbers for the JSON the app writes. The game keeps many values in 32-bit floats; widened to
// double as they are, 0.2f would print as 0.20000000298023224. f32 gives the double that the
// shortest round-trip text of the float stands for, so the JSON shows 0.2.
#pragma once

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/math.h"

namespace app {

// The float as JSON: its shortest round-trip text as a number; null when it is not finite.
inline nlohmann::json f32(float v) {
    if (!std::isfinite(v)) return nullptr;
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    double d = v;
    if (ec == std::errc{}) std::from_chars(buf, end, d);
    return d;
}

inline nlohmann::json f32(ck::Vec2 v) {
    return nlohmann::json::array({f32(v.x), f32(v.y)});
}
inline nlohmann::json f32(ck::Vec3 v) {
    return nlohmann::json::array({f32(v.x), f32(v.y), f32(v.z)});
}

}  // namespace app

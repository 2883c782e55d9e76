// Slider: a bar showing a value within a range (the result screen's swinging bonus bar).
//
// The value is always within [minValue, maxValue]: setValue clamps (a NaN becomes minValue), and
// setRange re-clamps the current value. A range given backwards is put in order.
#pragma once

#include <algorithm>
#include <cmath>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ck {

class Slider : public Cloneable<Slider> {
public:
    Slider() = default;
    Slider(float minV, float maxV, float v = 0) {
        setRange(minV, maxV);
        setValue(v);
    }

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    float value() const { return value_; }
    void setRange(float minV, float maxV) {
        if (!std::isfinite(minV)) minV = 0;
        if (!std::isfinite(maxV)) maxV = minV;
        min_ = std::min(minV, maxV);
        max_ = std::max(minV, maxV);
        setValue(value_);
    }
    void setValue(float v) { value_ = v >= min_ ? (v <= max_ ? v : max_) : min_; }
    // Position of the value in the range, 0..1 (0 for an empty range).
    float normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0; }

    Color trackColor{0.15f, 0.15f, 0.2f, 1};
    Color fillColor{1, 0.8f, 0.2f, 1};
    Color handleColor{1, 1, 1, 1};

private:
    float min_ = 0, max_ = 1, value_ = 0;
};

}  // namespace ck

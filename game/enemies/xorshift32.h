// Xorshift32: the small seeded random generator of the enemies and the enemy generator.
//
// Every run of the game must place the same templates at the same points for the same sequence of
// calls, on every standard library, so the mapping from raw 32-bit outputs to floats and indices is
// written out here bit for bit instead of going through <random>'s distributions.
#pragma once

#include <cstdint>

#include "platform/core/math.h"

class Xorshift32 {
public:
    // The seed every generator of the game starts from.
    static constexpr std::uint32_t kDefaultSeed = 270369;

    // A state of 0 would stay 0 for ever, so a zero seed falls back to the default one.
    explicit Xorshift32(std::uint32_t seed = kDefaultSeed)
        : state_(seed != 0 ? seed : kDefaultSeed) {}

    // One step: advances the state and yields the state from before the update.
    std::uint32_t Next() {
        std::uint32_t t = state_;
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return t;
    }

    // Uniform in [0, 1): the top 23 bits of a step become the mantissa of a float in [1, 2).
    float NextFloat();

    // Uniform in [min, max), in single precision: u × (max − min) + min.
    float Range(float min, float max) { return NextFloat() * (max - min) + min; }

    // A point of the box between the two corners: x, then y, then z, each from its own step.
    ck::Vec3 Range(ck::Vec3 min, ck::Vec3 max) {
        float x = Range(min.x, max.x);
        float y = Range(min.y, max.y);
        float z = Range(min.z, max.z);
        return {x, y, z};
    }

    // Uniform index in [0, n) as (t × n) >> 32. n must be at least 1; release builds give 0 for
    // a smaller n (and still take the step, so the sequence does not depend on the guard).
    int Index(int n);

    std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_;
};

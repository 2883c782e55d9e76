// Random: the shared random source of a scene.
//
// Seedable and reproducible: the same seed gives the same draws on every run and every standard
// library, because the mapping from the generator's 32-bit outputs to ranges is our own (the
// standard distributions are free to differ between library vendors, which would break replays).
#pragma once

#include <cstdint>
#include <random>

namespace ck {

class Random {
public:
    explicit Random(std::uint32_t seed = 1) : engine_(seed) {}

    void seed(std::uint32_t value) { engine_.seed(value); }

    // Uniform in [minInclusive, maxExclusive); returns minInclusive when maxExclusive <= it.
    int range(int minInclusive, int maxExclusive);

    // Uniform in the closed range [min, max] (also when max < min, between the two). A bound that
    // is not finite gives min, or 0 when min itself is not finite.
    float range(float min, float max);

    // The next raw 32-bit output.
    std::uint32_t next() { return static_cast<std::uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

}  // namespace ck

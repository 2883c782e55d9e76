// The floor of the benchmarks that walk enemies: the walk of a field in plain arrays (one
// position, start and speed per walker, the castle a box test), what no scene of objects can
// beat. bench/physics_bench prints it beside its fields; bench/autoplay_bench scales its rates by
// it, as the machines here differ by 2x. It places its field as the physics bench's set-up does.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <vector>

#include "platform/core/math.h"

namespace bench {

// A deterministic spread over an arc 20 to 120 units from the castle.
inline ck::Vec3 startOf(int i) {
    float a = 0.7f * std::sin(i * 12.9898f);
    float r = 20 + 100 * (0.5f + 0.5f * std::sin(i * 78.233f));
    return {r * std::sin(a), 0, r * std::cos(a)};
}
inline float speedOf(int i) {
    return 0.04f + 0.02f * (0.5f + 0.5f * std::sin(i * 3.1f));
}

// The walk with nothing but arrays: each step every walker moves toward the castle, and one
// whose capsule (radius 0.4, 2 high, standing on the ground) meets the castle's box goes back.
struct PlainField {
    std::vector<float> x, z, startX, startZ, speed;
    long touches = 0;

    explicit PlainField(int n) {
        for (int i = 0; i < n; ++i) {
            const ck::Vec3 at = startOf(i);
            x.push_back(at.x);
            z.push_back(at.z);
            startX.push_back(at.x);
            startZ.push_back(at.z);
            speed.push_back(speedOf(i));
        }
    }
    void step() {
        const std::size_t n = x.size();
        for (std::size_t i = 0; i < n; ++i) {
            const float len = std::sqrt(x[i] * x[i] + z[i] * z[i]);
            if (len <= speed[i] || len < 1e-9f) {
                x[i] = z[i] = 0;
            } else {
                const float k = 1 - speed[i] / len;
                x[i] *= k;
                z[i] *= k;
            }
            if (std::fabs(x[i]) <= 5.4f && std::fabs(z[i]) <= 5.4f) {
                ++touches;
                x[i] = startX[i];
                z[i] = startZ[i];
            }
        }
    }
};

inline double threadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Milliseconds of this thread's processor time per 60 Hz frame of the plain walk (the frame
// loop's steps of 0.02 s: five frames make four steps, as in the scene).
inline double plainFrameMilliseconds(int walkers) {
    PlainField plain(walkers);
    constexpr int kSteps = 400;
    const double start = threadMilliseconds();
    for (int i = 0; i < kSteps; ++i) plain.step();
    benchmark::DoNotOptimize(plain.touches);
    return (threadMilliseconds() - start) / kSteps * (50.0 / 60.0);
}

// Milliseconds of this thread's processor time to place a field of the plain walk: filling its
// arrays and the first step, what placing a scene's field (objects, colliders, first frame) is
// measured against.
inline double plainSetupMilliseconds(int walkers) {
    constexpr int kRepeats = 5;
    long touches = 0;
    const double start = threadMilliseconds();
    for (int i = 0; i < kRepeats; ++i) {
        PlainField plain(walkers);
        plain.step();
        touches += plain.touches;
    }
    benchmark::DoNotOptimize(touches);
    return (threadMilliseconds() - start) / kRepeats;
}

}  // namespace bench

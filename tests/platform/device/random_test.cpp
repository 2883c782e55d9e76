// The shared random source and device vibration.

#include "platform/device/random.h"
#include "platform/device/vibration.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace ck {
namespace {

// Seeded draws are compared with each other, with pinned values and with the bounds they were
// asked for. Integer ranges leave out their upper end and fall back to the minimum when empty or
// reversed, while float ranges include both ends and take them in either order. The last test
// covers vibration, which counts its pulses and passes them to an optional hook.
TEST(RandomTest, SameSeedSameDraws) {
    Random a(42), b(7);
    // Reseeding must replace the state that came from seed 7 completely, or b would not follow a.
    b.seed(42);
    for (int i = 0; i < 100; ++i) {
        // Integer and float draws alternate, so both kinds must move the generator on by the same
        // amount in a and b.
        EXPECT_EQ(a.range(0, 1000), b.range(0, 1000));
        EXPECT_EQ(a.range(-1.0f, 1.0f), b.range(-1.0f, 1.0f));
    }
    Random c(43);
    Random d(42);
    std::vector<int> first, other;
    for (int i = 0; i < 20; ++i) {
        first.push_back(d.range(0, 1000));
        other.push_back(c.range(0, 1000));
    }
    EXPECT_NE(first, other);
}

// Replays and scripts rely on these exact draws; a change of the mapping must be deliberate.
TEST(RandomTest, DrawsForSeedOneArePinned) {
    Random r(1);
    std::vector<int> ints;
    for (int i = 0; i < 5; ++i) ints.push_back(r.range(0, 100));
    EXPECT_EQ(ints, (std::vector<int>{45, 39, 24, 68, 63}));
    // Seeding again makes the float draw the first of the sequence and not the sixth.
    r.seed(1);
    EXPECT_FLOAT_EQ(r.range(0.0f, 1.0f), 0.41702199f);
}

TEST(RandomTest, EmptyOrReversedIntRangeGivesMin) {
    Random r;
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(5, 2), 5);
    // The difference of these bounds does not fit an int, so the reversed range has to be
    // recognised without relying on it.
    EXPECT_EQ(r.range(INT_MAX, INT_MIN), INT_MAX);
}

TEST(RandomTest, IntRangeIsHalfOpenAndCoversEveryValue) {
    Random r(3);
    std::set<int> seen;
    // With five possible values, 2000 draws make missing one of them practically impossible.
    for (int i = 0; i < 2000; ++i) {
        const int v = r.range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
}

TEST(RandomTest, FullIntRangeStaysInBounds) {
    Random r(9);
    bool negative = false, positive = false;
    for (int i = 0; i < 1000; ++i) {
        // The span is 2^32 - 1, more than a signed int can hold. INT_MAX is the excluded end.
        const int v = r.range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive);
}

TEST(RandomTest, FloatRangeIsClosedAndOrderFree) {
    Random r(5);
    for (int i = 0; i < 1000; ++i) {
        const float v = r.range(-0.5f, 2.0f);
        ASSERT_GE(v, -0.5f);
        ASSERT_LE(v, 2.0f);
        const float w = r.range(3.0f, 1.0f);
        ASSERT_GE(w, 1.0f);
        ASSERT_LE(w, 3.0f);
    }
    EXPECT_EQ(r.range(4.0f, 4.0f), 4.0f);
    const float big = std::numeric_limits<float>::max();
    // The width of this range, twice the largest float, overflows to infinity, so a plain min + t
    // * (max - min) would not stay finite.
    const float v = r.range(-big, big);
    EXPECT_TRUE(std::isfinite(v));
}

TEST(RandomTest, NonFiniteBoundsGiveAFiniteValue) {
    Random r;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A finite minimum is returned when the maximum is not finite; a minimum that is not finite
    // gives 0, even beside a finite maximum.
    EXPECT_EQ(r.range(1.0f, inf), 1.0f);
    EXPECT_EQ(r.range(1.0f, nan), 1.0f);
    EXPECT_EQ(r.range(nan, 1.0f), 0.0f);
    EXPECT_EQ(r.range(-inf, 1.0f), 0.0f);
}

TEST(VibrationTest, PulsesAreCountedAndHandedToTheHook) {
    Vibration v;
    v.pulse();  // no hook set: only counted
    int calls = 0;
    v.onPulse = [&] { ++calls; };
    v.pulse();
    v.pulse();
    EXPECT_EQ(v.pulses(), 3);
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace ck

// Xorshift32: the exact sequence from the game's seed and the mappings to floats, boxes and
// indices, which the spawn positions and template choices of every run depend on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/enemies/xorshift32.h"

namespace {

// 2^-23: one step of the mantissa of a float in [1, 2).
const float kUlp = std::ldexp(1.0f, -23);

TEST(Xorshift32, StepsFromTheGameSeedYieldThePreviousState) {
    Xorshift32 r;
    const std::vector<std::uint32_t> expected{270369u, 67634689u, 2647435461u, 307599695u,
                                              2398689233u};
    for (std::uint32_t e : expected) EXPECT_EQ(r.Next(), e);
}

TEST(Xorshift32, UnitDrawTakesTheTop23BitsOfTheStep) {
    Xorshift32 r;
    // 270369 >> 9 = 528, so the first draw is 528 × 2^-23 exactly.
    EXPECT_EQ(r.NextFloat(), 528 * kUlp);
    EXPECT_EQ(r.NextFloat(), 132099 * kUlp);
    EXPECT_EQ(r.NextFloat(), 5170772 * kUlp);
}

TEST(Xorshift32, UnitDrawStaysBelowOne) {
    Xorshift32 r(0xFFFFFFFFu);  // the largest possible step gives the largest draw
    float u = r.NextFloat();
    EXPECT_LT(u, 1.0f);
    EXPECT_EQ(u, 1.0f - kUlp);
}

TEST(Xorshift32, RangeDrawScalesTheUnitDrawInSinglePrecision) {
    Xorshift32 r;
    const float u = 528 * kUlp;
    const float got = r.Range(-2.0f, 2.0f);
    EXPECT_EQ(got, u * 4.0f + -2.0f);
    EXPECT_LT(got, -1.99f) << "the first draw lies just above the lower bound";
}

TEST(Xorshift32, BoxDrawTakesXThenYThenZFromSuccessiveSteps) {
    Xorshift32 box;
    Xorshift32 single;
    const ck::Vec3 p = box.Range(ck::Vec3{-1, 0, -3}, ck::Vec3{1, 0, 3});
    EXPECT_EQ(p.x, single.Range(-1.0f, 1.0f));
    EXPECT_EQ(p.y, single.Range(0.0f, 0.0f));
    EXPECT_EQ(p.z, single.Range(-3.0f, 3.0f));
    EXPECT_EQ(p.y, 0.0f) << "a flat box gives no height";
    EXPECT_EQ(box.state(), single.state());
}

TEST(Xorshift32, IndexDrawIsTheHighWordOfTheProduct) {
    struct Case {
        int n;
        std::vector<int> expected;
    };
    const std::vector<Case> cases{
        {1, {0, 0, 0, 0, 0}},
        {3, {0, 0, 1, 0, 1}},  // (t × 3) >> 32 for the five first steps
        {1000, {0, 15, 616, 71, 558}},
    };
    for (const Case& c : cases) {
        Xorshift32 r;
        for (int e : c.expected) EXPECT_EQ(r.Index(c.n), e) << "n = " << c.n;
    }
}

TEST(Xorshift32, AZeroSeedFallsBackToTheGameSeed) {
    // A zero state would stay zero for ever.
    Xorshift32 r(0);
    EXPECT_EQ(r.Next(), Xorshift32::kDefaultSeed);
    EXPECT_NE(r.Next(), 0u);
}

}  // namespace

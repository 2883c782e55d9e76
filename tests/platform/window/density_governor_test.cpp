// DensityGovernor: steps down on slow runs of frames, up after quick ones, never past its bounds,
// and waits longer before a step up that failed.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/window/density_governor.h"

namespace {

using ck::DensityGovernor;

constexpr double kDisplayMs = 1000.0 / 60;
constexpr double kSlowMs = 2 * kDisplayMs;  // 30 frames/s on a 60 Hz display

// Frames of `ms` each for `seconds`; the densities after each change.
std::vector<double> feed(DensityGovernor& g, double ms, double seconds) {
    std::vector<double> changes;
    for (double t = 0; t < seconds * 1000; t += ms)
        if (g.frame(ms)) changes.push_back(g.density());
    return changes;
}

// Seconds of frames of `ms` each until the density is `want` (at most `limit`).
double secondsUntil(DensityGovernor& g, double ms, double want, double limit = 600) {
    double t = 0;
    while (g.density() != want && t < limit * 1000) {
        g.frame(ms);
        t += ms;
    }
    return t / 1000;
}

TEST(DensityGovernor, StepsDownOnSlowFramesToOnePixelPerCssPixelAndHoldsOnSteadyOnes) {
    struct Case {
        double frameMs;
        std::vector<double> firstSteps;  // the steps of the first 1.4 s
    };
    const std::vector<Case> cases = {
        {kDisplayMs, {}},             // 60 frames/s: nothing to do at the ceiling
        {1000.0 / 120, {}},           // a quicker display is not chased either
        {1000.0 / 52, {}},            // a little slow: between quick and slow, held
        {kSlowMs, {1.5, 1.25}},       // 30 frames/s: a step about every half second
        {100.0, {1.5, 1.25}},         // 10 frames/s: judged as often, not after 30 frames
    };
    for (const Case& c : cases) {
        DensityGovernor g(1.75);
        EXPECT_EQ(g.density(), 1.75);
        EXPECT_EQ(feed(g, c.frameMs, 1.4), c.firstSteps) << c.frameMs;
        if (c.firstSteps.empty()) continue;
        EXPECT_EQ(feed(g, c.frameMs, 10), (std::vector<double>{1.0})) << c.frameMs;
    }
}

TEST(DensityGovernor, StepsUpOnlyAfterSecondsOfQuickFramesAndNeverPastTheCeiling) {
    DensityGovernor g(1.75);
    feed(g, kSlowMs, 5);
    ASSERT_EQ(g.density(), 1.0);
    // Under two seconds of quick frames are not enough; then a step every two seconds or so.
    EXPECT_TRUE(feed(g, kDisplayMs, 1.5).empty());
    EXPECT_EQ(feed(g, kDisplayMs, 1.0), (std::vector<double>{1.25}));
    EXPECT_EQ(feed(g, kDisplayMs, 20), (std::vector<double>{1.5, 1.75}));
    EXPECT_EQ(g.density(), 1.75);
}

TEST(DensityGovernor, AStepUpThatBringsSlowFramesBackWaitsTwiceAsLongNextTime) {
    // A density that is too much: 1.5 runs quick, 1.75 slow. The governor tries 1.75 again ever
    // more rarely instead of pulsing between the two.
    DensityGovernor g(1.75);
    ASSERT_LT(secondsUntil(g, kSlowMs, 1.5), 1.0);
    std::vector<double> waits;
    for (int round = 0; round < 4; ++round) {
        waits.push_back(secondsUntil(g, kDisplayMs, 1.75));
        ASSERT_LT(secondsUntil(g, kSlowMs, 1.5), 1.0) << "a slow step up stays";
    }
    for (std::size_t i = 1; i < waits.size(); ++i)
        EXPECT_GT(waits[i], waits[i - 1] * 1.7) << "try " << i;
    // A step up that holds makes the next one as quick as the first again.
    EXPECT_LT(secondsUntil(g, kDisplayMs, 1.75), 600);
    feed(g, kDisplayMs, 10);
    EXPECT_LT(secondsUntil(g, kSlowMs, 1.5), 1.0);
    EXPECT_NEAR(secondsUntil(g, kDisplayMs, 1.75), waits[0], 0.1);
}

TEST(DensityGovernor, OddIntervalsAndCeilingsAreBoundedAndAPauseDropsTheRun) {
    struct Case {
        double ceiling, want;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : std::vector<Case>{{0.5, 1.0}, {nan, 1.0}, {-3, 1.0}, {100, 8.0}}) {
        DensityGovernor g(c.ceiling);
        EXPECT_EQ(g.density(), c.want) << c.ceiling;
    }
    DensityGovernor g(1.75);
    for (double bad : {nan, -1.0, 0.0, std::numeric_limits<double>::infinity()})
        for (int i = 0; i < 3 * DensityGovernor::kRun; ++i) EXPECT_FALSE(g.frame(bad));
    EXPECT_EQ(g.density(), 1.75);
    // Most of a slow run, a pause, then most of another: no whole run was seen.
    for (int i = 0; i < 14; ++i) EXPECT_FALSE(g.frame(kSlowMs));
    g.interrupt();
    for (int i = 0; i < 14; ++i) EXPECT_FALSE(g.frame(kSlowMs));
    EXPECT_TRUE(g.frame(kSlowMs) || g.frame(kSlowMs)) << "a whole slow run";
    // A lower ceiling pulls the density under it.
    g.setCeiling(1.25);
    EXPECT_EQ(g.density(), 1.25);
}

}  // namespace

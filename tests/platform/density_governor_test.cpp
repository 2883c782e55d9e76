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

// Feeds `runs` whole runs of frames of `ms` each; the densities after each change.
std::vector<double> feed(DensityGovernor& g, double ms, int runs) {
    std::vector<double> changes;
    for (int i = 0; i < runs * DensityGovernor::kRun; ++i)
        if (g.frame(ms)) changes.push_back(g.density());
    return changes;
}

TEST(DensityGovernor, LearnsTheDisplaysPaceThenStepsDownOnSlowRunsToOnePixelPerCssPixel) {
    DensityGovernor g(1.75);
    EXPECT_EQ(g.density(), 1.75);
    EXPECT_TRUE(feed(g, kDisplayMs, 2).empty()) << "quick frames at the ceiling change nothing";
    EXPECT_NEAR(g.displayFrameMs(), kDisplayMs, 1e-9);
    // 30 frames/s: one step a run, each step's following run not judged, and no lower than 1.
    const std::vector<double> down = feed(g, 2 * kDisplayMs, 12);
    EXPECT_EQ(down, (std::vector<double>{1.5, 1.25, 1.0}));
    EXPECT_EQ(g.density(), 1.0);
}

TEST(DensityGovernor, SaysNothingBeforeItHasSeenTheDisplaysPace) {
    // Runs slower than any display's frame say nothing of the display: with no pace learnt, the
    // governor holds still rather than guessing.
    DensityGovernor g(2.0);
    EXPECT_TRUE(feed(g, 50.0, 10).empty());
    EXPECT_EQ(g.density(), 2.0);
}

TEST(DensityGovernor, StepsUpOnlyAfterSeveralQuickRunsAndNeverPastTheCeiling) {
    DensityGovernor g(1.75);
    feed(g, kDisplayMs, 1);
    feed(g, 2 * kDisplayMs, 6);
    ASSERT_EQ(g.density(), 1.0);
    // A few quick runs are not enough; then one step for every kUpAfterRuns quick runs.
    EXPECT_TRUE(feed(g, kDisplayMs, DensityGovernor::kUpAfterRuns - 1).empty());
    EXPECT_EQ(feed(g, kDisplayMs, 1), (std::vector<double>{1.25}));
    EXPECT_EQ(feed(g, kDisplayMs, 40), (std::vector<double>{1.5, 1.75}));
    EXPECT_EQ(g.density(), 1.75);
}

TEST(DensityGovernor, AStepUpThatBringsSlowFramesBackWaitsTwiceAsLongNextTime) {
    // A density that is too much: 1.5 runs quick, 1.75 slow. The governor tries 1.75 again ever
    // more rarely instead of pulsing between the two.
    DensityGovernor g(1.75);
    feed(g, kDisplayMs, 1);
    feed(g, 2 * kDisplayMs, 1);
    ASSERT_EQ(g.density(), 1.5);
    int runs = 0;
    std::vector<int> tries;
    for (int round = 0; round < 4; ++round) {
        int waited = 0;
        while (g.density() < 1.75) {
            feed(g, kDisplayMs, 1);
            ++waited;
            ++runs;
            ASSERT_LT(runs, 2000);
        }
        tries.push_back(waited);
        feed(g, 2 * kDisplayMs, 2);  // the settling run, then the slow verdict
        ASSERT_EQ(g.density(), 1.5);
    }
    for (std::size_t i = 1; i < tries.size(); ++i) EXPECT_GT(tries[i], tries[i - 1] * 3 / 2) << i;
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
    EXPECT_EQ(g.displayFrameMs(), 0.0);
    // Half a run, a pause, then another half: no whole run was seen.
    for (int i = 0; i < DensityGovernor::kRun - 1; ++i) g.frame(kDisplayMs);
    g.interrupt();
    for (int i = 0; i < DensityGovernor::kRun - 1; ++i) g.frame(kDisplayMs);
    EXPECT_EQ(g.displayFrameMs(), 0.0);
    // A lower ceiling pulls the density under it.
    g.setCeiling(1.25);
    EXPECT_EQ(g.density(), 1.25);
}

}  // namespace

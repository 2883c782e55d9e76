// ViewShake: how a shake starts, fades and ends in real time, and what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/scene.h"
#include "platform/render/view_shake.h"
#include "platform/time/frame_loop.h"

namespace {

// Drives a ViewShake through a Scene and a FrameLoop in steps of 1/60 s and watches the length of
// its offset, which this helper computes. The first two tests need the loop because time has to
// pass; the last two call start() on a bare ViewShake and read its state at once, so no time goes
// by.
float size(ck::Vec3 v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

TEST(ViewShake, MovesTheViewThenFadesToStillInRealTime) {
    ck::Scene scene;
    ck::ViewShake& shake = scene.addSystem<ck::ViewShake>();
    ck::FrameLoop loop(scene);
    EXPECT_FALSE(shake.active());
    EXPECT_EQ(size(shake.offset()), 0.0f);
    shake.start(0.5f, 0.2f);
    EXPECT_TRUE(shake.active());
    float biggestEarly = 0, biggestLate = 0;
    for (int i = 0; i < 15; ++i) {
        loop.advance(1.0f / 60);
        biggestEarly = std::max(biggestEarly, size(shake.offset()));
    }
    for (int i = 0; i < 12; ++i) {
        loop.advance(1.0f / 60);
        biggestLate = std::max(biggestLate, size(shake.offset()));
    }
    EXPECT_GT(biggestEarly, 0.05f);
    // The bound, about 0.283, is the length reached when two axes both stand at the full amplitude
    // of 0.2.
    EXPECT_LE(biggestEarly, 0.2f * std::sqrt(2.0f));
    EXPECT_LT(biggestLate, biggestEarly / 2);
    // 15 + 12 + 10 frames make about 0.62 s, past the 0.5 s of the shake.
    for (int i = 0; i < 10; ++i) loop.advance(1.0f / 60);
    EXPECT_FALSE(shake.active());
    EXPECT_EQ(size(shake.offset()), 0.0f);
}

TEST(ViewShake, GoesOnWhileTheGameIsPaused) {
    ck::Scene scene;
    ck::ViewShake& shake = scene.addSystem<ck::ViewShake>();
    ck::FrameLoop loop(scene);
    scene.clock().timeScale = 0;
    shake.start(0.2f, 0.1f);
    // 20 frames are about 0.33 s of real time, enough to finish 0.2 s although the scene clock
    // stands still.
    for (int i = 0; i < 20; ++i) loop.advance(1.0f / 60);
    EXPECT_FALSE(shake.active());
}

TEST(ViewShake, AWeakKnockNeverCutsAStrongShakeShort) {
    ck::ViewShake shake;
    shake.start(1.0f, 0.5f);
    shake.start(0.1f, 0.05f);
    EXPECT_FLOAT_EQ(shake.left(), 1.0f);
    // The stronger shake wins even though it is shorter: the time left drops from 1.0 to 0.3.
    shake.start(0.3f, 0.9f);
    EXPECT_FLOAT_EQ(shake.left(), 0.3f);
}

TEST(ViewShake, UnusableValuesStartNothing) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Spelling out the first std::pair fixes the element type for the braced entries after it.
    for (auto [seconds, amplitude] : {std::pair{-1.0f, 0.1f}, {0.0f, 0.1f}, {inf, 0.1f},
                                      {nan, 0.1f}, {0.5f, -1.0f}, {0.5f, nan}, {0.5f, inf}}) {
        ck::ViewShake shake;
        shake.start(seconds, amplitude);
        EXPECT_FALSE(shake.active()) << seconds << " " << amplitude;
    }
}

}  // namespace

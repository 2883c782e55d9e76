// Timed routines: waits in scaled time, frame waits, and stopping with the object.
#include <gtest/gtest.h>

#include "platform/core/routine.h"
#include "platform/core/scene.h"
#include "platform/time/frame_loop.h"

namespace {

// Coroutine routines run on a component while a hand-driven frame loop advances the scene, and
// each routine appends strings to its component's log as it goes. A routine runs up to its first
// co_await inside startRoutine; after that, loop.advance decides when it resumes. The frame number
// written into the log shows which frame resumed it, and the size of the scene's routine scheduler
// shows whether an ended or stopped routine was let go.
struct Runner : ck::Cloneable<Runner> {
    std::vector<std::string> log;
    ck::Routine waitThenMark(float s) {
        log.push_back("start");
        co_await ck::waitSeconds(s);
        log.push_back("done@" + std::to_string(scene().clock().frameCount));
    }
    ck::Routine frames() {
        log.push_back("f0");
        co_await ck::nextFrame();
        log.push_back("f1@" + std::to_string(scene().clock().frameCount));
        co_await ck::endOfFrame();
        log.push_back("eof@" + std::to_string(scene().clock().frameCount));
    }
    ck::Routine deactivateSelf() {
        co_await ck::nextFrame();
        // Deactivating stops the routine, but the code already running goes on to its next
        // co_await. That is why "after-deactivate" is logged and "never" is not.
        object().deactivate();
        log.push_back("after-deactivate");
        co_await ck::nextFrame();
        log.push_back("never");
    }
};

struct RoutineTest : ::testing::Test {
    ck::Scene scene;
    // The order of these members matters: the loop holds on to the scene, and obj and r refer to
    // things created in it.
    ck::FrameLoop loop{scene};
    ck::Object& obj = scene.createObject("o");
    Runner& r = obj.add<Runner>();
};

TEST_F(RoutineTest, RunsAtOnceThenWhenScaledTimeHasPassed) {
    r.startRoutine(r.waitThenMark(0.1f));
    EXPECT_EQ(r.log, (std::vector<std::string>{"start"}));
    for (int i = 0; i < 5; ++i) loop.advance(0.019f);  // 0.095 s
    EXPECT_EQ(r.log.size(), 1u);
    // The sixth step brings the total to 0.114 s, past the 0.1 s wait, so the routine resumes in
    // frame 6.
    loop.advance(0.019f);
    EXPECT_EQ(r.log.back(), "done@6");
    EXPECT_EQ(scene.routines().size(), 0u);
}

TEST_F(RoutineTest, FrozenAtTimeScaleZeroAndResumed) {
    r.startRoutine(r.waitThenMark(0.05f));
    loop.advance(0.03f);
    scene.clock().timeScale = 0;
    for (int i = 0; i < 100; ++i) loop.advance(0.03f);
    EXPECT_EQ(r.log.size(), 1u) << "paused time does not count";
    scene.clock().timeScale = 1;
    loop.advance(0.03f);
    // Frames are still counted while time stands still: 1 + 100 + 1 = 102. Scaled time reaches
    // 0.06 s only with the last step.
    EXPECT_EQ(r.log.back(), "done@102");
}

TEST_F(RoutineTest, NextFrameAndEndOfFrame) {
    r.startRoutine(r.frames());
    loop.advance(0.01f);
    // Both waits end within the first advance, so both marks carry frame 1.
    EXPECT_EQ(r.log, (std::vector<std::string>{"f0", "f1@1", "eof@1"}));
}

TEST_F(RoutineTest, DeactivationStopsRoutinesEvenFromInside) {
    r.startRoutine(r.deactivateSelf());
    r.startRoutine(r.waitThenMark(0.01f));
    loop.advance(0.02f);
    loop.advance(0.02f);
    // The second routine's 0.01 s wait would also be over in the first 0.02 s frame, but the first
    // routine deactivates the object before its turn comes.
    EXPECT_EQ(r.log, (std::vector<std::string>{"start", "after-deactivate"}));
    EXPECT_EQ(scene.routines().size(), 0u);
    EXPECT_EQ(r.startRoutine(r.waitThenMark(1)), 0u) << "no routine starts on an inactive object";
}

TEST_F(RoutineTest, DestroyStopsRoutinesAndStopRoutineById) {
    ck::RoutineId id = r.startRoutine(r.waitThenMark(0.01f));
    r.stopRoutine(id);
    loop.advance(0.05f);
    EXPECT_EQ(r.log.size(), 1u);
    r.startRoutine(r.waitThenMark(0.5f));
    scene.destroy(obj);
    loop.advance(0.01f);
    EXPECT_EQ(scene.routines().size(), 0u);
}

TEST_F(RoutineTest, DeactivationStopsWhatIsLeftAfterOthersEndedOrWereStoppedById) {
    // The scheduler counts each component's live routines to skip the ones with none; the count
    // must follow routines that end, are stopped by id, or are stopped from inside.
    Runner& other = scene.createObject("other").add<Runner>();
    r.startRoutine(r.waitThenMark(0.01f));  // ends on its own
    r.stopRoutine(r.startRoutine(r.waitThenMark(0.01f)));
    r.startRoutine(r.deactivateSelf());  // stops itself (and the rest) next frame
    loop.advance(0.02f);
    // The second "start" belongs to the routine stopped by id, which ran to its first wait before
    // it was stopped.
    EXPECT_EQ(r.log, (std::vector<std::string>{"start", "start", "done@1", "after-deactivate"}));
    EXPECT_EQ(scene.routines().size(), 0u);
    obj.activate();
    r.startRoutine(r.waitThenMark(0.05f));
    r.startRoutine(r.waitThenMark(0.5f));
    other.startRoutine(other.waitThenMark(0.05f));
    loop.advance(0.06f);
    // Frame 2 ends both 0.05 s waits; the 0.5 s one on obj is left.
    EXPECT_EQ(scene.routines().size(), 1u);
    obj.deactivate();
    EXPECT_EQ(scene.routines().size(), 0u) << "the routine left on the object stops with it";
    other.startRoutine(other.waitThenMark(0.01f));
    loop.advance(0.6f);
    EXPECT_EQ(r.log.back(), "done@2");
    EXPECT_EQ(other.log.back(), "done@3") << "another object's routines run on";
}

}  // namespace

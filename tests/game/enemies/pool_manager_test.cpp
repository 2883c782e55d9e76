// The object pool: FIFO reuse by name, spawnedUnits, objects given back under another name, the
// timed give-back frozen by the pause and not cancelled by deactivation, and Disabler.

#include <gtest/gtest.h>

#include "platform/ui/text_label.h"
#include "tests/game/flow/flow_scene.h"

namespace {

using flow_test::FlowScene;
using flow_test::kStep;

class PoolTest : public testing::Test {
protected:
    PoolTest() {
        // The holder is inactive, so the template below it is not active in the scene, though its
        // own flag is still on. A clone made without a parent is therefore active at once.
        ck::Object& holder = s.scene.createObject("Holder", nullptr, false);
        tmpl = s.scene.createObject("Shot", &holder).ref();
    }
    PoolManager& pool() { return s.pool(); }

    // Declared before tmpl, so the scene is built first and destroyed last, and the constructor
    // body can already create objects in it.
    FlowScene s{[] {
        flow_test::Options o;
        o.withGenerator = false;
        return o;
    }()};
    ck::Ref<ck::Object> tmpl;
};

TEST_F(PoolTest, MissingTemplateGivesNothingAndCountsNothing) {
    EXPECT_EQ(pool().Get(ck::Ref<ck::Object>()), nullptr);
    ck::Object& doomed = s.scene.createObject("Doomed");
    s.scene.destroy(doomed);
    // Asked before the next frame, so an object only just marked for destruction must already
    // count as missing.
    EXPECT_EQ(pool().Get(doomed.ref()), nullptr);
    s.frame();
    EXPECT_EQ(pool().spawnedUnits, 0);
}

TEST_F(PoolTest, FirstGetClonesTheTemplate) {
    ck::Object* o = pool().Get(tmpl);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name(), "Shot(Clone)");
    EXPECT_EQ(o->parent(), nullptr);
    EXPECT_TRUE(o->activeInHierarchy());
    EXPECT_EQ(pool().spawnedUnits, 1);
}

TEST_F(PoolTest, GivenBackObjectIsReusedActiveWhereItWasLeft) {
    ck::Object* first = pool().Get(tmpl);
    // The pool does not reset the position, so whoever takes a reused object has to place it
    // again.
    first->setPosition({3, 4, 5});
    pool().AddToDisablePool(*first);
    EXPECT_FALSE(first->activeSelf());
    ck::Object* again = pool().Get(tmpl);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->position(), (ck::Vec3{3, 4, 5}));
    EXPECT_EQ(pool().spawnedUnits, 2);
}

TEST_F(PoolTest, QueueIsFirstInFirstOut) {
    ck::Object* a = pool().Get(tmpl);
    ck::Object* b = pool().Get(tmpl);
    pool().AddToDisablePool(*a);
    pool().AddToDisablePool(*b);
    EXPECT_EQ(pool().Get(tmpl), a);
    EXPECT_EQ(pool().Get(tmpl), b);
    ck::Object* c = pool().Get(tmpl);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(c->name(), "Shot(Clone)");
    // Two first requests, two reused objects and one new clone make 5.
    EXPECT_EQ(pool().spawnedUnits, 5);
    EXPECT_TRUE(pool().disabledPool.at("Shot(Clone)").empty()) << "an emptied queue stays";
}

TEST_F(PoolTest, ObjectUnderAnotherNameIsNeverHandedOut) {
    ck::Object& stray = s.scene.createObject("Stray");
    pool().AddToDisablePool(stray);
    // The queue is chosen by the object's own name, here "Stray", while a request for the template
    // looks under "Shot(Clone)". The two never meet.
    EXPECT_EQ(pool().disabledPool.at("Stray").size(), 1u);
    ck::Object* o = pool().Get(tmpl);
    EXPECT_NE(o, &stray);
    EXPECT_FALSE(stray.activeSelf());
}

TEST_F(PoolTest, DestroyedQueuedObjectIsSkipped) {
    ck::Object* a = pool().Get(tmpl);
    ck::Object* b = pool().Get(tmpl);
    pool().AddToDisablePool(*a);
    pool().AddToDisablePool(*b);
    s.scene.destroy(*a);
    // The frame completes the destruction while the entry for a is still queued. Get has to pass
    // over that dead entry and hand out b instead of a new clone.
    s.frame();
    EXPECT_EQ(pool().Get(tmpl), b);
}

TEST_F(PoolTest, StartDiablerWaitsGameTimeAndThePauseFreezesIt) {
    ck::Object* o = pool().Get(tmpl);
    pool().StartDiabler(*o, 3);
    // A frame lasts 0.25 s, so 11 of them stay one short of the 3 s delay.
    s.frames(11);  // 2.75 s
    EXPECT_TRUE(o->activeSelf());
    s.gm().PauseTheGame(true);
    s.frames(100);
    EXPECT_TRUE(o->activeSelf()) << "a paused game does not advance the delay";
    s.gm().PauseTheGame(false);
    s.frame();  // 3 s of game time
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(pool().Get(tmpl), o) << "given back to the queue of its name";
}

TEST_F(PoolTest, StartDiablerIsNotCancelledByDeactivatingTheObject) {
    ck::Object* o = pool().Get(tmpl);
    pool().StartDiabler(*o, 0.5f);
    // The object is inactive for the whole 0.5 s, yet it is queued after two frames. The wait must
    // therefore not depend on the object being active.
    o->deactivate();
    s.frames(2);
    ASSERT_EQ(pool().disabledPool.count("Shot(Clone)"), 1u);
    EXPECT_EQ(pool().disabledPool.at("Shot(Clone)").size(), 1u);
}

TEST_F(PoolTest, DisablerRestartsItsDelayOnEachActivation) {
    // Created inactive, so the delay is set before the first activation starts it.
    ck::Object& o = s.scene.createObject("Flash", nullptr, false);
    Disabler& d = o.add<Disabler>();
    d.time = 1;
    d.active = false;
    o.activate();
    s.frames(2);  // 0.5 s
    o.deactivate();
    o.activate();
    s.frames(3);  // 1.25 s since the first activation, 0.75 s since the last
    EXPECT_TRUE(o.activeSelf());
    // The fourth frame since the last activation completes the 1 s. A delay still running from the
    // first activation would have ended two frames earlier.
    s.frame();
    EXPECT_FALSE(o.activeSelf());
}

TEST_F(PoolTest, UnitCounterShowsHandedOutObjects) {
    pool().Get(tmpl);
    pool().Get(tmpl);
    s.frame();
    EXPECT_EQ(s.flow.unitCount->text, "0") << "the counter shows only on the play screen";
    s.flow.play->activate();
    // The label is refreshed by a frame, so one has to run after the play screen opens. Both
    // objects handed out earlier are counted.
    s.frame();
    EXPECT_EQ(s.flow.unitCount->text, "2");
}

}  // namespace

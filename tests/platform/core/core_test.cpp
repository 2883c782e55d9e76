// Scene hierarchy, hooks, cloning and destruction: the orderings the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/notification.h"
#include "platform/core/scene.h"
#include "platform/time/frame_loop.h"

namespace {

using Trace = std::vector<std::string>;

// Records every hook it receives as "<label>.<hook>".
class Probe : public ck::Cloneable<Probe> {
public:
    // Cloning copies the pointer and the label, so a clone writes to the same trace under its
    // template's label.
    Probe(Trace* t, std::string label) : trace(t), label(std::move(label)) {}
    Trace* trace;
    std::string label;
    ck::Ref<ck::Object> target;  // for remapping tests
    // Called for a clone's components so that a reference into the template's subtree can be
    // pointed at the matching object of the copy.
    void remapRefs(const ck::RefRemap& r) override { r(target); }
    void onCreate() override { trace->push_back(label + ".create"); }
    void onActivate() override { trace->push_back(label + ".activate"); }
    void onDeactivate() override { trace->push_back(label + ".deactivate"); }
    void onFirstFrame() override { trace->push_back(label + ".first"); }
    void onFrame() override { trace->push_back(label + ".frame"); }
    void onPhysicsStep() override { trace->push_back(label + ".step"); }
    void onDestroy() override { trace->push_back(label + ".destroy"); }
};

// Base of the tests below: a scene, the loop that drives it and the trace its probes write to. The
// loop is built from the scene, so scene must be declared first. Creation and activation hooks run
// inside the call that causes them, while step and frame hooks, and the removal of destroyed
// objects, wait for loop.advance. Tests therefore clear the trace between actions, so that each
// comparison covers a single one.
struct CoreTest : ::testing::Test {
    ck::Scene scene;
    ck::FrameLoop loop{scene};
    Trace trace;
};

TEST_F(CoreTest, ActivationCascadeCreatesWholeSubtreeBeforeActivatingParentFirst) {
    // The root starts inactive, which keeps the whole hierarchy inactive and holds back the hooks
    // of everything added below it.
    ck::Object& root = scene.createObject("root", nullptr, false);
    ck::Object& a = scene.createObject("a", &root);
    ck::Object& b = scene.createObject("b", &a);
    root.add<Probe>(&trace, "root");
    a.add<Probe>(&trace, "a");
    b.add<Probe>(&trace, "b");
    EXPECT_TRUE(trace.empty()) << "hooks wait until the hierarchy is active";
    EXPECT_FALSE(b.activeInHierarchy());

    root.activate();
    // Every create comes before the first activate, so an onActivate can rely on the whole subtree
    // having been created. Both passes go parent first.
    EXPECT_EQ(trace, (Trace{"root.create", "a.create", "b.create", "root.activate", "a.activate",
                            "b.activate"}));
    EXPECT_TRUE(b.activeInHierarchy());

    trace.clear();
    root.deactivate();
    // Deactivation also goes parent first; it is not the reverse of activation.
    EXPECT_EQ(trace, (Trace{"root.deactivate", "a.deactivate", "b.deactivate"}));
    EXPECT_FALSE(b.activeInHierarchy());
    // An object's own flag is untouched by its parent's state, which is what lets the next
    // root.activate() bring b back.
    EXPECT_TRUE(b.activeSelf());

    trace.clear();
    root.activate();
    EXPECT_EQ(trace, (Trace{"root.activate", "a.activate", "b.activate"})) << "create runs once";
}

TEST_F(CoreTest, InactiveChildStaysOutOfCascade) {
    ck::Object& root = scene.createObject("root");
    ck::Object& child = scene.createObject("child", &root, false);
    child.add<Probe>(&trace, "child");
    // Switching the parent off and on again must not switch on a child that is off by its own
    // flag; not even its onCreate runs.
    root.deactivate();
    root.activate();
    EXPECT_TRUE(trace.empty());
    child.activate();
    EXPECT_EQ(trace, (Trace{"child.create", "child.activate"}));
}

TEST_F(CoreTest, FirstFrameRunsOnceBeforeStepAndFrameHooks) {
    ck::Object& o = scene.createObject("o");
    o.add<Probe>(&trace, "p");
    // On an active object both hooks run inside add(), before any frame.
    EXPECT_EQ(trace, (Trace{"p.create", "p.activate"}));
    trace.clear();
    loop.advance(0.02f);  // exactly one physics step
    EXPECT_EQ(trace, (Trace{"p.first", "p.step", "p.frame"}));
    trace.clear();
    // Together with the 0.02 s already stepped this is half a step, so the frame hook runs alone
    // and onFirstFrame is not repeated.
    loop.advance(0.01f);  // no step due
    EXPECT_EQ(trace, (Trace{"p.frame"}));
}

TEST_F(CoreTest, ComponentAddedWithoutStepStillGetsFirstFrameBeforeFrame) {
    ck::Object& o = scene.createObject("o");
    o.add<Probe>(&trace, "p");
    trace.clear();
    // Too short for a step, so the first-frame hook cannot depend on one; it runs ahead of
    // whichever hook comes first.
    loop.advance(0.005f);
    EXPECT_EQ(trace, (Trace{"p.first", "p.frame"}));
}

TEST_F(CoreTest, PhysicsStepsFollowScaledTimeAndCap) {
    ck::Object& o = scene.createObject("o");
    o.add<Probe>(&trace, "p");
    struct Case {
        float frame, scale;
        int steps;
    };
    // 1/3 s cap: a 1 s frame runs 16 steps (0.333 / 0.02), not 50.
    for (Case c : {Case{1.0f / 60, 1, 0}, Case{0.04f, 1, 2}, Case{1.0f, 1, 16}, Case{0.5f, 0, 0}}) {
        // Each case gets its own scene and loop, so that time left over from one case cannot add a
        // step to the next. A 1/60 s frame is shorter than 0.02 s and gives none, 0.04 s gives
        // two, and a time scale of 0 gives none however long the frame.
        ck::Scene s;
        ck::FrameLoop l(s);
        Trace t;
        s.createObject("o").add<Probe>(&t, "p");
        s.clock().timeScale = c.scale;
        l.advance(c.frame);
        EXPECT_EQ(std::count(t.begin(), t.end(), "p.step"), c.steps) << c.frame << " x" << c.scale;
    }
    // Three 1/60 s frames make 0.05 s: two steps in all.
    ck::Scene s;
    ck::FrameLoop l(s);
    // The remainder is carried over: after two frames 0.0333 s allows one step and leaves 0.0133;
    // the third brings 0.03, one more step, and leaves 0.01.
    for (int i = 0; i < 3; ++i) l.advance(1.0f / 60);
    EXPECT_EQ(l.stepCount(), 2u);
    // Outside a step deltaTime reads the frame's length again, not the 0.02 s of the last step.
    EXPECT_FLOAT_EQ(s.clock().deltaTime, 1.0f / 60);
}

TEST_F(CoreTest, DeltaTimeReadsStepLengthInsideStep) {
    struct Reader : ck::Cloneable<Reader> {
        // Negative start values show up if a hook does not run at all.
        float inStep = -1, inFrame = -1;
        void onPhysicsStep() override { inStep = scene().clock().deltaTime; }
        void onFrame() override { inFrame = scene().clock().deltaTime; }
    };
    auto& r = scene.createObject("o").add<Reader>();
    // 0.05 s holds two steps, each reading 0.02, before the frame hook reads the full 0.05.
    loop.advance(0.05f);
    EXPECT_FLOAT_EQ(r.inStep, 0.02f);
    EXPECT_FLOAT_EQ(r.inFrame, 0.05f);
}

TEST_F(CoreTest, CloneNamesPosesAndRemapsInternalReferences) {
    ck::Object& tmpl = scene.createObject("Enemy", nullptr, false);
    tmpl.setLocalPosition({1, 2, 3});
    ck::Object& body = scene.createObject("Body", &tmpl);
    ck::Object& outside = scene.createObject("Outside");
    auto& inner = tmpl.add<Probe>(&trace, "t");
    // This target lies inside the subtree to be cloned, while the one given to the second probe
    // lies outside it; the two must be treated differently.
    inner.target = body.ref();
    auto& external = body.add<Probe>(&trace, "b");
    external.target = outside.ref();
    EXPECT_TRUE(trace.empty());

    // An inactive template gives an inactive clone: no hooks yet.
    ck::Object& c = scene.clone(tmpl);
    EXPECT_EQ(c.name(), "Enemy(Clone)");
    // The clone is made as a root and, with no pose given, takes the template's position.
    EXPECT_EQ(c.parent(), nullptr);
    EXPECT_EQ(c.position(), (ck::Vec3{1, 2, 3}));
    EXPECT_FALSE(c.activeSelf());
    EXPECT_TRUE(trace.empty());
    ASSERT_EQ(c.childCount(), 1u);
    EXPECT_EQ(c.child(0).name(), "Body");
    EXPECT_EQ(c.get<Probe>()->target.get(), &c.child(0)) << "inner reference points into the clone";
    EXPECT_EQ(c.child(0).get<Probe>()->target.get(), &outside) << "outer reference unchanged";

    // An active template's clone runs its hooks during the call.
    tmpl.activate();
    // Drops the hooks of the template's own activation; the clone's probes use the same labels and
    // could not be told apart from them.
    trace.clear();
    // This overload sets the position and rotation of the clone instead of taking the template's.
    scene.clone(tmpl, {5, 0, 0}, {});
    EXPECT_EQ(trace, (Trace{"t.create", "b.create", "t.activate", "b.activate"}));
}

TEST_F(CoreTest, BlueprintCloneFollowsTheSameContract) {
    // The builder receives the new root and fills it in. It reaches the scene through that root,
    // so the children land in whichever scene the blueprint is cloned into.
    ck::Blueprint bp{"Shot", [&](ck::Object& root) {
                         root.add<Probe>(&trace, "shot");
                         root.scene().createObject("Trail", &root);
                     }};
    bp.position = {0, 1, 0};
    ck::Object& c = scene.clone(bp);
    EXPECT_EQ(c.name(), "Shot(Clone)");
    EXPECT_EQ(c.position(), (ck::Vec3{0, 1, 0}));
    // Create and activate run once each and have both run by the time clone() returns, as with a
    // cloned object.
    EXPECT_EQ(trace, (Trace{"shot.create", "shot.activate"}));
    EXPECT_EQ(c.child(0).name(), "Trail");
}

TEST_F(CoreTest, InstanceIdsAreUniqueAndNonZeroForMadeAndClonedObjects) {
    ck::Object& tmpl = scene.createObject("Enemy", nullptr, false);
    ck::Object& body = scene.createObject("Body", &tmpl);
    ck::Object& c = scene.clone(tmpl);
    // Covers the template, its child and the copies of both, since children need fresh ids too.
    std::vector<int> ids{tmpl.instanceId(), body.instanceId(), c.instanceId(), c.child(0).instanceId()};
    for (int id : ids) EXPECT_NE(id, 0);
    // Sorting puts equal ids side by side, where adjacent_find would see them.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end()) << "a clone keeps no id of its template";
}

TEST_F(CoreTest, DestroyedObjectReadsAbsentAfterFrameAndIsFreed) {
    ck::Object& o = scene.createObject("o");
    // The child is not destroyed explicitly; the object count of 0 at the end shows that it goes
    // with its parent.
    scene.createObject("child", &o);
    o.add<Probe>(&trace, "p");
    ck::Ref<ck::Object> r = o.ref();
    ck::Ref<Probe> pr = o.getRef<Probe>();
    // A Ref can read absent as soon as its object counts as destroyed; the weak pointer shows that
    // the memory itself was released.
    std::weak_ptr<ck::Object> raw = o.weak_from_this();
    trace.clear();
    scene.destroy(o);
    EXPECT_TRUE(r) << "still there until the end of the frame";
    loop.advance(1.0f / 60);
    EXPECT_FALSE(r);
    EXPECT_FALSE(pr);
    EXPECT_TRUE(raw.expired()) << "freed, not leaked";
    EXPECT_EQ(scene.objectCount(), 0u);
    // An object marked for destruction still takes part in the current frame, first-frame hook
    // included, and is deactivated and destroyed after it. A 1/60 s frame has no physics step, so
    // none is listed.
    EXPECT_EQ(trace, (Trace{"p.first", "p.frame", "p.deactivate", "p.destroy"}));
}

TEST_F(CoreTest, DelayedDestroyWaitsForScaledTime) {
    ck::Object& o = scene.createObject("o");
    ck::Ref<ck::Object> r = o.ref();
    scene.destroy(o, 0.1f);
    // Five frames make 0.095 s, just short of 0.1, and the sixth makes 0.114. No sum falls exactly
    // on the delay, where rounding would decide the result.
    for (int i = 0; i < 5; ++i) loop.advance(0.019f);
    EXPECT_TRUE(r);
    loop.advance(0.019f);
    EXPECT_FALSE(r);
}

TEST_F(CoreTest, DelayedDestroysEachGoAtTheirOwnTimeWhateverTheOrderTheyWereAskedIn) {
    // The pass over waiting destroys is skipped until the earliest is due; a later one asked for
    // after an earlier one, and one whose object went another way meanwhile, must not upset it.
    ck::Object& late = scene.createObject("late");
    ck::Object& early = scene.createObject("early");
    ck::Object& gone = scene.createObject("gone");
    ck::Object& middle = scene.createObject("middle");
    ck::Ref<ck::Object> lateRef = late.ref(), earlyRef = early.ref(), goneRef = gone.ref();
    ck::Ref<ck::Object> middleRef = middle.ref();
    // Delays count from the request, so at time 0 these are due at 0.2, 0.1 and 0.05 s.
    scene.destroy(late, 0.2f);
    scene.destroy(middle, 0.1f);
    scene.destroy(gone, 0.05f);
    loop.advance(0.02f);
    scene.destroy(early, 0.03f);  // due before anything asked for earlier
    scene.destroy(gone);          // goes now, before its delay
    loop.advance(0.02f);
    // The time is 0.04 s, before the 0.05 s first asked for, so it was the second request, without
    // a delay, that removed the object.
    EXPECT_FALSE(goneRef);
    EXPECT_TRUE(earlyRef);
    loop.advance(0.02f);  // 0.06 s: past early's 0.05
    EXPECT_FALSE(earlyRef);
    EXPECT_TRUE(lateRef);
    ck::Object& later = scene.createObject("later");
    ck::Ref<ck::Object> laterRef = later.ref();
    // Asked for at 0.06 s and due at 0.07, ahead of middle at 0.1 and late at 0.2. The next frame
    // ends at 0.08, so this object alone goes.
    scene.destroy(later, 0.01f);
    loop.advance(0.02f);
    EXPECT_FALSE(laterRef) << "asked for after a pass, due before those still waiting";
    EXPECT_TRUE(middleRef);
    loop.advance(0.02f);
    loop.advance(0.02f);  // 0.12 s
    EXPECT_FALSE(middleRef);
    EXPECT_TRUE(lateRef);
    for (int i = 0; i < 6; ++i) loop.advance(0.02f);  // 0.24 s
    EXPECT_FALSE(lateRef);
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(CoreTest, FindsComponentsDepthFirstAndOptionallyInactive) {
    ck::Object& root = scene.createObject("root");
    ck::Object& a = scene.createObject("a", &root);
    ck::Object& a1 = scene.createObject("a1", &a);
    ck::Object& b = scene.createObject("b", &root, false);
    root.add<Probe>(&trace, "root");
    a1.add<Probe>(&trace, "a1");
    // Added after the probe on a1, yet expected before it: the order follows the tree, not the
    // order in which components were added.
    a.add<Probe>(&trace, "a");
    b.add<Probe>(&trace, "b");
    auto labels = [](const std::vector<Probe*>& v) {
        std::vector<std::string> out;
        for (auto* p : v) out.push_back(p->label);
        return out;
    };
    // b is switched off and is left out unless inactive objects are asked for.
    EXPECT_EQ(labels(root.inChildren<Probe>()), (std::vector<std::string>{"root", "a", "a1"}));
    EXPECT_EQ(labels(root.inChildren<Probe>(true)), (std::vector<std::string>{"root", "a", "a1", "b"}));
    EXPECT_EQ(scene.findOne<Probe>()->label, "root");
    EXPECT_EQ(scene.findByName("a1"), &a1);
    // Access by index still sees the inactive child.
    EXPECT_EQ(root.child(1).name(), "b");
}

TEST_F(CoreTest, ReparentKeepsWorldPoseAndCascades) {
    ck::Object& p = scene.createObject("p", nullptr, false);
    p.setLocalPosition({10, 0, 0});
    ck::Object& o = scene.createObject("o");
    o.setLocalPosition({1, 0, 0});
    o.add<Probe>(&trace, "o");
    trace.clear();
    o.attachTo(&p);
    // The new parent is inactive, so attaching switches the object off as part of the call, with a
    // single hook.
    EXPECT_EQ(trace, (Trace{"o.deactivate"}));
    EXPECT_NEAR(o.position().x, 1, 1e-5);
    // The world position stays at 1, so the local one becomes 1 - 10 = -9.
    EXPECT_NEAR(o.localPosition().x, -9, 1e-5);
    o.detach();
    // Its own flag stayed on under the inactive parent, so as a root it is active again.
    EXPECT_TRUE(o.activeInHierarchy());
}

TEST_F(CoreTest, RootSerialsGrowAlongTheRootsThroughAddsRemovalsAndReparents) {
    // What a reader that follows the roots without walking them relies on: serials strictly
    // increase along roots(), lastRootSerial is the tail's, a removal anywhere in the list moves
    // rootsRemoved, and an object that leaves the roots and comes back carries a new serial.
    auto serialsIncrease = [&] {
        // Starting from 0 with a strict comparison also requires every root's serial to be
        // non-zero; 0 is what objects that are not roots carry.
        std::uint64_t last = 0;
        for (const auto& r : scene.roots()) {
            if (r->rootSerial() <= last) return false;
            last = r->rootSerial();
        }
        return last == scene.lastRootSerial();
    };
    ck::Object& a = scene.createObject("a");
    ck::Object& b = scene.createObject("b");
    ck::Object& c = scene.createObject("c");
    ck::Object& child = scene.createObject("child", &a);
    ck::Object& copy = scene.clone(b);
    EXPECT_TRUE(serialsIncrease());
    EXPECT_EQ(child.rootSerial(), 0u);
    // An object created directly under a parent was never a root, so it does not count as a
    // removal.
    EXPECT_EQ(scene.rootsRemoved(), 0u);
    const std::uint64_t copySerial = copy.rootSerial();

    scene.destroy(b);  // from the middle of the list
    // The object leaves the list at the end of the frame, not when destroy() is called.
    loop.advance(1.0f / 60);
    EXPECT_EQ(scene.rootsRemoved(), 1u);
    EXPECT_TRUE(serialsIncrease());
    EXPECT_EQ(copy.rootSerial(), copySerial) << "a root that stays keeps its serial";

    const std::uint64_t cSerial = c.rootSerial();
    c.attachTo(&a);
    EXPECT_EQ(c.rootSerial(), 0u);
    // Being attached to a parent counts as a removal from the roots just as destruction does.
    EXPECT_EQ(scene.rootsRemoved(), 2u);
    c.detach();
    EXPECT_GT(c.rootSerial(), cSerial);
    // A returning root goes to the end of the list, not to its old place, which is what keeps the
    // serials increasing.
    EXPECT_EQ(scene.roots().back().get(), &c);
    child.detach();
    EXPECT_EQ(scene.roots().back().get(), &child);
    EXPECT_EQ(scene.rootsRemoved(), 2u) << "a child that becomes a root leaves no root";
    EXPECT_TRUE(serialsIncrease());
}

TEST_F(CoreTest, ScaleOfEveryAncestorAppliesToOffsets) {
    ck::Object& root = scene.createObject("root");
    root.setLocalScale({2, 2, 2});
    ck::Object& mid = scene.createObject("mid", &root);
    mid.setLocalPosition({1, 0, 0});
    mid.setLocalScale({3, 3, 3});
    ck::Object& leaf = scene.createObject("leaf", &mid);
    leaf.setLocalPosition({1, 0, 0});
    // The root's scale applies to the offset: 1 x 2 = 2. An object's own scale does not move it.
    EXPECT_NEAR(mid.position().x, 2, 1e-5);
    EXPECT_NEAR(leaf.position().x, 8, 1e-5) << "2 + 1 x (2 x 3)";
    leaf.setPosition({14, 0, 0});
    // Setting a world position inverts the same sum: (14 - 2) / (2 x 3) = 2.
    EXPECT_NEAR(leaf.localPosition().x, 2, 1e-5);
}

TEST_F(CoreTest, DisabledComponentGetsNoHooksUntilEnabled) {
    ck::Object& o = scene.createObject("o");
    auto& p = o.add<Probe>(&trace, "p");
    // Disabled after add(), so its create and activate hooks have already run; clearing the trace
    // leaves what comes after.
    p.setEnabled(false);
    trace.clear();
    loop.advance(0.02f);
    EXPECT_TRUE(trace.empty());
    p.setEnabled(true);
    loop.advance(0.02f);
    // Create is not repeated. The first-frame hook was still owed, because the component was
    // disabled during the earlier frame, and it runs before the step.
    EXPECT_EQ(trace, (Trace{"p.activate", "p.first", "p.step", "p.frame"}));
}

// Records, in each of its hooks, what the components it watches read from isActive(); it may also
// switch an object off from its onActivate.
class ActiveWatcher : public ck::Cloneable<ActiveWatcher> {
public:
    std::vector<ck::Ref<ck::Component>> watched;
    // Must be set before the first hook runs, since record() uses it unchecked; the test does so
    // while the hierarchy is still inactive.
    std::vector<std::string>* seen = nullptr;
    std::string label;
    ck::Ref<ck::Object> switchOff;
    void record(const std::string& hook) {
        std::string line = label + "." + hook + ":";
        // One word for each watched component, in the order of watched. A reference whose
        // component is gone reads as off.
        for (auto& w : watched) line += w && w->isActive() ? " on" : " off";
        seen->push_back(line);
    }
    void onCreate() override { record("create"); }
    void onActivate() override {
        // Recorded before switching anything off, so the line shows the state in which the cascade
        // arrived.
        record("activate");
        if (ck::Object* o = switchOff.get()) o->deactivate();
    }
    void onDeactivate() override { record("deactivate"); }
};

TEST_F(CoreTest, ACascadeSetsWhatEveryComponentOfTheSubtreeReadsBeforeItsFirstHook) {
    // body (watcher) with a later sibling component, and a child bar activated after it.
    ck::Object& root = scene.createObject("root", nullptr, false);
    ck::Object& body = scene.createObject("body", &root);
    ck::Object& bar = scene.createObject("bar", &root);
    std::vector<std::string> seen;
    // The order matters: this watcher is added to body before the later probe, and bar is a later
    // child, so its hooks run ahead of everything it looks at.
    auto& first = body.add<ActiveWatcher>();
    auto& later = body.add<Probe>(&trace, "later");
    auto& barPart = bar.add<ActiveWatcher>();
    auto& off = bar.add<Probe>(&trace, "off");
    off.setEnabled(false);
    for (ActiveWatcher* w : {&first, &barPart}) w->seen = &seen;
    first.label = "body";
    barPart.label = "bar";
    first.watched = {ck::ref(later), ck::ref(barPart), ck::ref(off)};
    barPart.watched = {ck::ref(first), ck::ref(later)};
    EXPECT_FALSE(later.isActive()) << "an inactive hierarchy";

    root.activate();
    EXPECT_EQ(seen, (std::vector<std::string>{"body.create: on on off", "bar.create: on on",
                                              "body.activate: on on off", "bar.activate: on on"}))
        << "the later component and the bar read as active before their own hooks; the "
           "disabled one never does";
    EXPECT_TRUE(later.isActive());
    EXPECT_FALSE(off.isActive());

    seen.clear();
    root.deactivate();
    EXPECT_EQ(seen,
              (std::vector<std::string>{"body.deactivate: off off off", "bar.deactivate: off off"}))
        << "everything reads inactive before the first deactivation hook";

    // Enabling and disabling read at once, inside and outside a cascade.
    root.activate();
    // The effect must be visible on return from the call, without waiting for a frame.
    later.setEnabled(false);
    EXPECT_FALSE(later.isActive());
    later.setEnabled(true);
    EXPECT_TRUE(later.isActive());

    // A hook that switches part of the subtree off: from then on it reads inactive, and gets no
    // hooks.
    root.deactivate();
    seen.clear();
    trace.clear();
    first.switchOff = bar.ref();
    off.setEnabled(true);
    root.activate();
    // Everything still reads on in this line because the hook records before it switches bar off.
    // The bar's watcher adds no line at all: it was not activated, so it gets no deactivate hook
    // either.
    EXPECT_EQ(seen, (std::vector<std::string>{"body.activate: on on on"}));
    // The later probe sits on body, which stays active, so the cascade carries on to it; the probe
    // on bar, though enabled by now, is left out.
    EXPECT_EQ(trace, (Trace{"later.activate"}));
    EXPECT_FALSE(barPart.isActive());
    EXPECT_FALSE(off.isActive());
}

// --- notifications ---

struct Listener : ck::Cloneable<Listener> {
    std::vector<int>* got = nullptr;
    int id = 0;
    // Needed when leaveOnCall is set, because the handler then removes itself through it.
    ck::Notification<int>* source = nullptr;
    bool leaveOnCall = false;
    void handle(int v) {
        // Packs the listener and the value into one number: listener 2 receiving 7 writes 207.
        got->push_back(id * 100 + v);
        if (leaveOnCall) source->unsubscribe(*this, &Listener::handle);
    }
};

TEST(NotificationTest, UnsubscribeDuringDeliveryDoesNotSkipTheNext) {
    ck::Scene scene;
    ck::Notification<int> n;
    std::vector<int> got;
    auto& a = scene.createObject("a").add<Listener>();
    auto& b = scene.createObject("b").add<Listener>();
    auto& c = scene.createObject("c").add<Listener>();
    // The first element spells out std::pair so that the braced ones after it can take its type.
    // Subscribing in this order fixes the delivery order expected below.
    for (auto [l, id] : {std::pair{&a, 1}, {&b, 2}, {&c, 3}}) {
        l->got = &got;
        l->id = id;
        l->source = &n;
        n.subscribe(*l, &Listener::handle);
    }
    b.leaveOnCall = true;
    // The second listener removes itself while this delivery is under way; the third must still be
    // reached, hence 307, and the second is absent from the next delivery.
    n(7);
    EXPECT_EQ(got, (std::vector<int>{107, 207, 307}));
    got.clear();
    n(8);
    EXPECT_EQ(got, (std::vector<int>{108, 308}));
    EXPECT_TRUE(n.hasSubscribers());
    n.unsubscribe(a, &Listener::handle);
    n.unsubscribe(c, &Listener::handle);
    // The second listener has already left, so removing the other two empties the list.
    EXPECT_FALSE(n.hasSubscribers());
}

TEST(NotificationTest, DestroyedComponentIsSkipped) {
    ck::Scene scene;
    ck::FrameLoop loop(scene);
    ck::Notification<int> n;
    std::vector<int> got;
    ck::Object& o = scene.createObject("a");
    auto& a = o.add<Listener>();
    a.got = &got;
    a.id = 1;
    n.subscribe(a, &Listener::handle);
    // The listener does not unsubscribe. Destroying its object is enough, once a frame has run to
    // carry that out.
    scene.destroy(o);
    loop.advance(0.01f);
    n(1);
    EXPECT_TRUE(got.empty());
    // Asked after the delivery, the notification no longer counts the destroyed component as a
    // subscriber.
    EXPECT_FALSE(n.hasSubscribers());
}

}  // namespace

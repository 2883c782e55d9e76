// Contact reports (contacts.cpp, narrow_phase.cpp): when a pair reports and in what order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/platform/physics/physics_fixture.h"

namespace {

using namespace physics_test;

TEST_F(PhysicsTest, KinematicColliderReportsWithStaticTriggerOnceItOverlaps) {
    // The pairing Bullet's default filters leave out: a kinematic body and a static trigger.
    ck::Object& castle = box("castle", {0, 0, 0}, {2, 2, 2}, true);
    castle.add<TouchLog>(&trace);
    ck::Object& enemy = make("enemy", {0, 0, 3});
    enemy.add<ck::RigidBody>().setKinematic(true);
    enemy.add<ck::CapsuleCollider>(0.5f, 2.0f);
    enemy.add<TouchLog>(&trace);

    step();
    EXPECT_TRUE(trace.empty()) << "0.5 apart";
    enemy.setPosition({0, 0, 1.4f});  // capsule surface 0.1 inside the box
    step();
    EXPECT_EQ(trace, (Trace{"castle>enemy", "enemy>castle"}));
    trace.clear();
    step();
    EXPECT_EQ(trace, (Trace{"castle>enemy", "enemy>castle"})) << "every step while touching";
    EXPECT_EQ(world.contactPairCount(), 1u);
}

// A figure standing at a trigger keeps its verdict from step to step; every way either side can
// change makes the next step test again.
TEST_F(PhysicsTest, AStandingPairIsTestedAgainOnceEitherSideChanges) {
    ck::Object& castle = box("castle", {0, 0, 0}, {2, 2, 2}, true);
    auto& castleBox = *castle.get<ck::BoxCollider>();
    ck::Object& enemy = make("enemy", {1.3f, 0, 1.3f});  // by a corner: the exact test decides
    auto& body = enemy.add<ck::RigidBody>();
    body.setKinematic(true);
    auto& capsule = enemy.add<ck::CapsuleCollider>(0.5f, 2.0f);
    auto touching = [&] { return world.contactPairCount() == 1; };
    struct Change {
        const char* what;
        std::function<void()> act;
        bool touchAfter;
    };
    const Change changes[] = {
        {"standing, touching", [] {}, true},
        {"the figure steps back",
         [&] {
             enemy.setPosition({1.5f, 0, 1.5f});
         },
         false},
        {"standing apart", [] {}, false},
        {"the figure grows", [&] { capsule.setRadius(0.8f); }, true},
        {"standing, touching", [] {}, true},
        {"the figure shrinks", [&] { capsule.setRadius(0.5f); }, false},
        {"the figure lies down along the trigger",
         [&] {
             enemy.setPosition({1.4f, 0, 1.5f});
             enemy.setRotation(ck::axisAngle({1, 0, 0}, 1.5708f));
         },
         true},
        {"lying, touching", [] {}, true},
        {"it stands up where it began",
         [&] {
             enemy.setRotation({});
             enemy.setPosition({1.3f, 0, 1.3f});
         },
         true},
        {"standing, touching", [] {}, true},
        // A simulated move is no move by code: the body's time itself ends the verdict. One
        // step slides it off the corner, its box still over the trigger's.
        {"it slides off as a body",
         [&] {
             body.setKinematic(false);
             body.setUseGravity(false);
             body.setVelocity({7.5f, 0, 7.5f});
         },
         false},
        {"held again, just off the corner", [&] { body.setKinematic(true); }, false},
        {"standing apart", [] {}, false},
        {"the trigger grows",
         [&] {
             castleBox.setSize({3, 3, 3});
         },
         true},
        {"the trigger moves away",
         [&] {
             castle.setPosition({0, 0, -3});
         },
         false},
        {"the trigger comes back",
         [&] {
             castle.setPosition({0, 0, 0});
         },
         true},
        {"standing, touching", [] {}, true},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        c.act();
        step();
        EXPECT_EQ(touching(), c.touchAfter);
    }
}

// A trigger box (2 x 2 x 2, maybe turned) and another shape just inside or just outside its face
// along the box's own x axis.
struct TouchCase {
    const char* what;
    float turn;     // of the trigger box about y, radians
    float contact;  // distance from the box centre at which the two surfaces meet
    std::function<void(ck::Object&)> addShape;
};

TEST_F(PhysicsTest, TriggerOverlapIsExactAcrossShapePairs) {
    const TouchCase cases[] = {
        {"upright capsule", 0, 1.5f, [](ck::Object& o) { o.add<ck::CapsuleCollider>(0.5f, 2.0f); }},
        {"lying capsule", 0.5f, 2.0f,
         [](ck::Object& o) { o.add<ck::CapsuleCollider>(0.25f, 2.0f, ck::Vec3{}, 0); }},
        {"sphere", 0.5f, 1.5f, [](ck::Object& o) { o.add<ck::SphereCollider>(0.5f); }},
        {"box", 0.5f, 1.5f, [](ck::Object& o) { o.add<ck::BoxCollider>(); }},
        {"turned box", 0, 1 + std::sqrt(0.5f),
         [](ck::Object& o) {
             o.setRotation(ck::axisAngle({0, 1, 0}, 3.14159265f / 4));
             o.add<ck::BoxCollider>();
         }},
    };
    for (const TouchCase& c : cases) {
        for (float delta : {-0.03f, 0.03f}) {
            ck::Scene s;
            ck::FrameLoop l{s};
            s.addSystem<ck::PhysicsWorld>();
            Trace t;
            ck::Object& zone = s.createObject("zone");
            ck::Quat q = ck::axisAngle({0, 1, 0}, c.turn);
            zone.setRotation(q);
            zone.add<ck::BoxCollider>(ck::Vec3{2, 2, 2}).setTrigger(true);
            zone.add<TouchLog>(&t);
            ck::Object& other = s.createObject("other");
            c.addShape(other);
            other.setPosition(ck::rotate(q, {c.contact + delta, 0, 0}));
            other.setRotation(q * other.rotation());
            l.advance(ck::Clock::kFixedStep);
            EXPECT_EQ(t.size(), delta < 0 ? 1u : 0u) << c.what << " at " << delta;
        }
    }
}

TEST_F(PhysicsTest, TwoSolidNonDynamicCollidersNeverPair) {
    box("wall", {0, 0, 0}, {2, 2, 2}).add<TouchLog>(&trace);
    ck::Object& a = box("a", {0.5f, 0, 0});
    a.add<ck::RigidBody>().setKinematic(true);
    a.add<TouchLog>(&trace);
    ck::Object& b = box("b", {0.7f, 0, 0});
    b.add<ck::RigidBody>().setKinematic(true);
    b.add<TouchLog>(&trace);
    step();
    EXPECT_TRUE(trace.empty());
    EXPECT_EQ(world.contactPairCount(), 0u);
    b.get<ck::BoxCollider>()->setTrigger(true);
    step();
    EXPECT_EQ(trace, (Trace{"wall>b", "b>wall", "a>b", "b>a"}));
}

TEST_F(PhysicsTest, ReportsGoOutInJoinIdOrderEveryComponentBothSides) {
    ck::Object& zone = box("zone", {0, 0, 0}, {10, 10, 10}, true);
    zone.add<TouchLog>(&trace);
    ck::Object& b = box("b", {1, 0, 0});  // joins before a
    ck::Object& a = box("a", {-1, 0, 0});
    b.add<TouchLog>(&trace);
    a.add<TouchLog>(&trace);
    a.add<TouchLog>(&trace);  // both components of a hear
    step();
    EXPECT_EQ(trace, (Trace{"zone>b", "b>zone", "zone>a", "a>zone", "a>zone"}));
}

TEST_F(PhysicsTest, DisablingTheTriggerDuringDispatchStopsItsReportsForTheStep) {
    ck::Object& castle = box("castle", {0, 0, 0}, {4, 4, 4}, true);
    auto& trigger = *castle.get<ck::BoxCollider>();
    castle.add<TouchLog>(&trace);
    ck::Object& e1 = box("e1", {1, 0, 0});
    bool once = true;
    e1.add<TouchLog>(&trace, [&](ck::Collider&) {
        if (once) trigger.setEnabled(false);
        once = false;
    });
    ck::Object& e2 = box("e2", {-1, 0, 0});
    e2.add<TouchLog>(&trace);
    step();
    // e1 hears first-hand; from then on the castle is out: no report to or about it.
    EXPECT_EQ(trace, (Trace{"castle>e1", "e1>castle"}));

    trace.clear();
    step();
    EXPECT_TRUE(trace.empty()) << "the next step has no pair with a disabled trigger";
    trigger.setEnabled(true);
    step();
    EXPECT_EQ(trace, (Trace{"castle>e1", "e1>castle", "castle>e2", "e2>castle"}));
}

TEST_F(PhysicsTest, HandlerThatDeactivatesTheOtherObjectCutsItsFurtherReports) {
    ck::Object& castle = box("castle", {0, 0, 0}, {4, 4, 4}, true);
    castle.add<TouchLog>(&trace);
    castle.add<TouchLog>(&trace);  // would hear a second time
    ck::Object& victim = box("victim", {1, 0, 0});
    victim.add<TouchLog>(&trace);
    castle.get<TouchLog>()->action = [&](ck::Collider& other) {
        if (&other.object() == &victim) victim.deactivate();
    };
    ck::Object& bystander = box("bystander", {-1, 0, 0});
    bystander.add<TouchLog>(&trace);
    step();
    EXPECT_EQ(trace,
              (Trace{"castle>victim", "castle>bystander", "castle>bystander", "bystander>castle"}));
}

TEST_F(PhysicsTest, LeavingAndRejoiningDuringDispatchStillEndsTheStepsReports) {
    ck::Object& zone = box("zone", {0, 0, 0}, {4, 4, 4}, true);
    auto& zoneBox = *zone.get<ck::BoxCollider>();
    zone.add<TouchLog>(&trace, [&](ck::Collider&) {
        zoneBox.setEnabled(false);
        zoneBox.setEnabled(true);
    });
    zone.add<TouchLog>(&trace);
    box("a", {1, 0, 0}).add<TouchLog>(&trace);
    step();
    EXPECT_EQ(trace, (Trace{"zone>a"}));
}

}  // namespace

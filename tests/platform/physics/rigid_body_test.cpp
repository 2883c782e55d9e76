// Rigid bodies (rigid_body.cpp, bodies.cpp): kinematic, simulated and left-out bodies.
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

TEST_F(PhysicsTest, RagdollLimbHoldsStillWhileKinematicThenFallsAndRests) {
    ck::Object& ground = box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    ground.add<TouchLog>(&trace);
    ck::Object& enemy = make("enemy", {0, 0, 0});
    ck::Object& limb = make("limb", {0, 3, 0}, &enemy);
    auto& body = limb.add<ck::RigidBody>();
    body.setKinematic(true);
    body.setUseGravity(false);
    limb.add<ck::BoxCollider>(ck::Vec3{0.4f, 0.4f, 0.4f});
    for (int i = 0; i < 20; ++i) step();
    EXPECT_EQ(limb.position(), (ck::Vec3{0, 3, 0}));
    EXPECT_EQ(world.dynamicBodyCount(), 0u);

    body.setKinematic(false);
    body.setUseGravity(true);
    body.setVelocity({0, 2, 0});
    EXPECT_EQ(body.velocity(), (ck::Vec3{0, 2, 0})) << "kept until the body is built";
    step();
    EXPECT_EQ(world.dynamicBodyCount(), 1u);
    EXPECT_GT(limb.position().y, 3.0f) << "the kick lifts it first";
    for (int i = 0; i < 400 && !body.isSleeping(); ++i) step();
    EXPECT_TRUE(body.isSleeping()) << "came to rest";
    EXPECT_NEAR(limb.position().y, 0.2f, 0.03f) << "lying on the ground";
    EXPECT_NEAR(limb.position().x, 0.0f, 0.05f);
    EXPECT_LT(length(body.velocity()), 0.05f);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "Ground>limb") << "a dynamic solid reports with the ground";
}

// A prop falls through a kinematic block and another falling body, and lands on the ground; an
// ordinary body dropped the same way lands on the block.
TEST_F(PhysicsTest, PropsMeetOnlyStaticCollidersAndSettleSoon) {
    ck::Object& ground = box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    ground.add<TouchLog>(&trace);
    ck::Object& block = box("block", {0, 1, 0}, {4, 1, 4});
    block.add<ck::RigidBody>().setKinematic(true);
    block.add<TouchLog>(&trace);
    auto drop = [&](const std::string& name, float x, bool prop) -> ck::RigidBody& {
        ck::Object& o = box(name, {x, 4, 0}, {0.4f, 0.4f, 0.4f});
        auto& rb = o.add<ck::RigidBody>();
        rb.setTouchesMoving(!prop);
        return rb;
    };
    ck::RigidBody& prop = drop("prop", 0, true);
    ck::RigidBody& plain = drop("plain", 1, false);
    ck::RigidBody& under = drop("under", 0, false);  // falls with the prop, just below it
    under.object().setPosition({0, 3.5f, 0});
    int steps = 0;
    for (; steps < 400 && !(prop.isSleeping() && plain.isSleeping()); ++steps) step();
    EXPECT_TRUE(prop.isSleeping());
    EXPECT_NEAR(prop.object().position().y, 0.2f, 0.03f) << "through the block, on the ground";
    EXPECT_NEAR(plain.object().position().y, 1.7f, 0.03f) << "an ordinary body lands on the block";
    for (const std::string& t : trace) {
        EXPECT_NE(t, "block>prop");
        EXPECT_NE(t, "under>prop");
    }
    EXPECT_NE(std::find(trace.begin(), trace.end(), "Ground>prop"), trace.end());
    // From 4 units up it lands after about 0.9 s; it sleeps well before Bullet's own 2 s wait.
    EXPECT_LT(steps, 100);
}

// Where nothing draws them, props are left out: a kicked limb stays put, keeps its velocity and is
// found by nothing, while an ordinary body still flies; kinematic again, the limb is back.
TEST_F(PhysicsTest, PropsLeftOutStayPutUnseenUntilKinematicAgain) {
    world.setPropsSimulated(false);
    ASSERT_FALSE(world.propsSimulated());
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    ck::Object& zone = box("zone", {0, 3, 0}, {1, 1, 1}, /*trigger=*/true);
    zone.add<TouchLog>(&trace);
    auto drop = [&](const std::string& name, float x, bool prop) -> ck::RigidBody& {
        ck::Object& o = box(name, {x, 3, 0}, {0.4f, 0.4f, 0.4f});
        auto& rb = o.add<ck::RigidBody>();
        rb.setTouchesMoving(!prop);
        rb.setKinematic(true);  // as a living figure's limb: switched over later
        return rb;
    };
    ck::RigidBody& prop = drop("prop", 0, true);
    ck::RigidBody& plain = drop("plain", 4, false);
    step();
    EXPECT_EQ(names(world.overlapSphere({0, 3, 0}, 0.1f)),
              (std::vector<std::string>{"zone", "prop"}))
        << "kinematic, it takes part";
    for (ck::RigidBody* rb : {&prop, &plain}) {
        rb->setKinematic(false);
        rb->setUseGravity(true);
        rb->setVelocity({0, 100, 0});
    }
    trace.clear();
    for (int i = 0; i < 50; ++i) step();
    EXPECT_EQ(prop.object().position(), (ck::Vec3{0, 3, 0}));
    EXPECT_EQ(prop.velocity(), (ck::Vec3{0, 100, 0})) << "kept, as a kinematic body keeps it";
    EXPECT_FALSE(prop.isSleeping());
    EXPECT_GT(plain.object().position().y, 40.0f) << "an ordinary body flies";
    EXPECT_EQ(world.dynamicBodyCount(), 1u);
    EXPECT_EQ(names(world.overlapSphere({0, 3, 0}, 0.1f)), (std::vector<std::string>{"zone"}));
    EXPECT_TRUE(world.raycastAll({0, 3, -5}, {0, 0, 1}).size() == 1)
        << "the ray meets the zone only";
    EXPECT_TRUE(trace.empty()) << "the trigger does not see it";

    // Kinematic again and moved by code, it takes part where it now is.
    prop.setKinematic(true);
    prop.object().setPosition({0, 1, 0});
    step();
    EXPECT_EQ(names(world.overlapSphere({0, 1, 0}, 0.1f)), (std::vector<std::string>{"prop"}));
    // Left out while its object is switched off and on, it stays out.
    prop.setKinematic(false);
    prop.object().deactivate();
    prop.object().activate();
    step();
    EXPECT_TRUE(world.overlapSphere({0, 1, 0}, 0.1f).empty());
}

TEST_F(PhysicsTest, DynamicBodyWithoutGravityFliesAtItsVelocity) {
    ck::Object& shot = make("shot", {0, 1, 0});
    auto& rb = shot.add<ck::RigidBody>();
    rb.setUseGravity(false);
    shot.add<ck::SphereCollider>(0.2f).setTrigger(true);
    rb.setVelocity({0, 0, 10});
    for (int i = 0; i < 50; ++i) step();  // one second
    EXPECT_NEAR(shot.position().z, 10.0f, 1e-3f);
    EXPECT_NEAR(shot.position().y, 1.0f, 1e-5f);

    shot.setPosition({5, 1, 0});  // moved by code: the simulation follows
    step();
    EXPECT_NEAR(shot.position().x, 5.0f, 1e-5f);
    EXPECT_NEAR(shot.position().z, 0.2f, 1e-3f);
}

TEST_F(PhysicsTest, DynamicBodyWithoutColliderStillFalls) {
    ck::Object& o = make("stone", {0, 10, 0});
    o.add<ck::RigidBody>();
    for (int i = 0; i < 50; ++i) step();
    EXPECT_NEAR(o.position().y, 10 - 0.5f * 9.81f, 0.15f);
}

// Bodies come and go all game (projectiles, limbs): one joining where others left starts as a
// new body, however the ones before it ended, and those still there keep moving.
TEST_F(PhysicsTest, BodiesJoiningWhereOthersLeftStartAfresh) {
    box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    ck::Object& resting = make("resting", {0, 0.5f, 0});
    resting.add<ck::RigidBody>();
    resting.add<ck::BoxCollider>(ck::Vec3{1, 1, 1});
    ck::Object& drifting = make("drifting", {5, 3, 0});
    auto& drift = drifting.add<ck::RigidBody>();
    drift.setUseGravity(false);
    drift.setVelocity({0, 0, 1});
    for (int i = 0; i < 60; ++i) step();
    ASSERT_TRUE(resting.get<ck::RigidBody>()->isSleeping());
    scene.destroy(resting);
    step();

    ck::Object& stone = make("stone", {-5, 10, 0});
    stone.add<ck::RigidBody>();
    ck::Object& crate = make("crate", {10, 15, 0});
    crate.add<ck::RigidBody>().setVelocity({1, 0, 0});
    crate.add<ck::BoxCollider>(ck::Vec3{1, 1, 1});
    EXPECT_EQ(world.dynamicBodyCount(), 3u);
    const float z0 = drifting.position().z;
    for (int i = 0; i < 50; ++i) step();
    EXPECT_NEAR(stone.position().y, 10 - 0.5f * 9.81f, 0.15f) << "falls from rest, awake";
    EXPECT_NEAR(crate.position().y, 15 - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(crate.position().x, 11, 0.05f) << "at its own velocity, none left over";
    EXPECT_NEAR(drifting.position().z - z0, 1, 0.05f);
}

// A body without a collider flies, turns, settles and wakes as a simulated one does, follows
// moves by code, and becomes a simulated body with its velocity once it gets a collider.
TEST_F(PhysicsTest, DynamicBodyWithoutColliderFliesTurnsSettlesAndTakesAColliderOn) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    ck::Object& o = make("shot", {0, 1, 0});
    const ck::Quat aimed = ck::axisAngle({0, 1, 0}, 0.3f);
    o.setRotation(aimed);
    auto& rb = o.add<ck::RigidBody>();
    rb.setUseGravity(false);
    rb.setVelocity({0, 0, 10});
    float z = 0;
    for (int i = 0; i < 50; ++i) {
        step();
        z += 10 * ck::Clock::kFixedStep;
    }
    EXPECT_EQ(o.position(), (ck::Vec3{0, 1, z})) << "one velocity step at a time, exactly";
    EXPECT_EQ(o.rotation(), aimed) << "no turn without a spin";
    EXPECT_EQ(world.dynamicBodyCount(), 1u);

    rb.setVelocity({});
    rb.setAngularVelocity({0, 2, 0});
    for (int i = 0; i < 25; ++i) step();  // half a second at 2 rad/s: one radian more
    const ck::Quat turned = ck::axisAngle({0, 1, 0}, 1.3f);
    EXPECT_NEAR(std::fabs(dot(ck::Vec3{o.rotation().x, o.rotation().y, o.rotation().z},
                              ck::Vec3{turned.x, turned.y, turned.z})) +
                    std::fabs(o.rotation().w * turned.w),
                1.0f, 1e-4f);
    EXPECT_FALSE(rb.isSleeping());

    rb.setAngularVelocity({});
    int steps = 0;
    for (; steps < 100 && !rb.isSleeping(); ++steps) step();
    EXPECT_TRUE(rb.isSleeping());
    EXPECT_NEAR(steps * ck::Clock::kFixedStep, 0.3f, 0.05f) << "settles as soon as other bodies";
    rb.setVelocity({1, 0, 0});
    EXPECT_FALSE(rb.isSleeping()) << "a new velocity wakes it";

    o.setPosition({3, 2, 0});  // moved by code: it goes on from there
    step();
    EXPECT_NEAR(o.position().x, 3.02f, 1e-5f);

    rb.setUseGravity(true);
    o.add<ck::SphereCollider>(0.2f);  // now it touches things: simulated, with its velocity
    step();
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-4f);
    for (int i = 0; i < 200 && !rb.isSleeping(); ++i) step();
    EXPECT_NEAR(o.position().y, 0.2f, 0.03f) << "lands on the ground";
}

TEST_F(PhysicsTest, DynamicBodiesUnderOneRootIgnoreEachOther) {
    box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    ck::Object& root = make("ragdoll", {0, 0, 0});
    ck::Object& a = make("a", {0, 2, 0}, &root);
    ck::Object& b = make("b", {0, 2.5f, 0}, &root);  // overlapping a
    a.add<ck::BoxCollider>();
    a.add<ck::RigidBody>();
    b.add<ck::BoxCollider>();
    b.add<ck::RigidBody>();
    a.add<TouchLog>(&trace);
    for (int i = 0; i < 10; ++i) step();
    for (auto& t : trace) EXPECT_NE(t, "a>b");
    EXPECT_NEAR(a.position().x, 0, 1e-4f) << "not pushed sideways by its sibling";
}

TEST_F(PhysicsTest, NestedDynamicBodiesWriteParentsFirst) {
    box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    ck::Object& parent = make("parent", {0, 2, 0});
    parent.add<ck::BoxCollider>();
    parent.add<ck::RigidBody>();
    ck::Object& child = make("child", {3, 4, 0}, &parent);
    child.add<ck::BoxCollider>();
    child.add<ck::RigidBody>();
    for (int i = 0; i < 10; ++i) step();              // 0.2 s of free fall for both
    const float fallen = 9.81f * 0.02f * 0.02f * 55;  // the integrator's sum over ten steps
    EXPECT_NEAR(parent.position().y, 2 - fallen, 1e-3f);
    EXPECT_NEAR(child.position().y, 4 - fallen, 1e-3f) << "not moved twice by its parent";
    for (int i = 0; i < 200; ++i) step();
    EXPECT_NEAR(parent.position().y, 0.5f, 0.03f);
    EXPECT_NEAR(child.position().y, 0.5f, 0.03f);
    EXPECT_NEAR(child.position().x, 3, 0.05f);
}

TEST_F(PhysicsTest, DynamicBodyPassesThroughATriggerAndReportsWhileInside) {
    box("zone", {0, 5, 0}, {4, 2, 4}, true).add<TouchLog>(&trace);
    ck::Object& ball = make("ball", {0, 8, 0});
    ball.add<ck::SphereCollider>(0.25f);
    ball.add<ck::RigidBody>().setVelocity({0, -10, 0});
    int steps = 0;
    for (; steps < 50 && ball.position().y > 2; ++steps) step();
    EXPECT_LT(ball.position().y, 2.0f) << "a trigger does not stop it";
    // Inside from y 6.25 down to 3.75: at 10+ units/s that is a dozen steps or so.
    EXPECT_GE(trace.size(), 8u);
    EXPECT_LE(trace.size(), 13u);
    for (auto& t : trace) EXPECT_EQ(t, "zone>ball");
}

TEST_F(PhysicsTest, RestingBodyWakesWhenAKinematicColliderPushesIntoIt) {
    box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    ck::Object& crate = make("crate", {0, 0.5f, 0});
    crate.add<ck::BoxCollider>();
    auto& rb = crate.add<ck::RigidBody>();
    for (int i = 0; i < 400 && !rb.isSleeping(); ++i) step();
    ASSERT_TRUE(rb.isSleeping());

    ck::Object& plough = make("plough", {-2, 0.5f, 0});
    plough.add<ck::RigidBody>().setKinematic(true);
    plough.add<ck::BoxCollider>(ck::Vec3{1, 1, 2});
    for (int i = 0; i < 40; ++i) {
        plough.setPosition(plough.position() + ck::Vec3{0.05f, 0, 0});
        step();
    }
    EXPECT_FALSE(rb.isSleeping());
    EXPECT_GT(crate.position().x, 0.4f) << "pushed along by the plough";
}

TEST_F(PhysicsTest, RestingBodyWakesWhenAColliderJumpsIntoIt) {
    // A resting body meets again what it met before unless something changed around it: here a
    // collider jumping in from far away, twice, with rests in between.
    box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    ck::Object& crate = make("crate", {0, 0.5f, 0});
    crate.add<ck::BoxCollider>();
    auto& rb = crate.add<ck::RigidBody>();
    auto settle = [&] {
        for (int i = 0; i < 400 && !rb.isSleeping(); ++i) step();
        ASSERT_TRUE(rb.isSleeping());
        for (int i = 0; i < 30; ++i) step();
        ASSERT_TRUE(rb.isSleeping()) << "nothing else moves near it";
    };
    ck::Object& jumper = make("jumper", {15, 0.5f, 15});
    jumper.add<ck::RigidBody>().setKinematic(true);
    jumper.add<ck::BoxCollider>(ck::Vec3{1, 1, 1});
    settle();
    jumper.setPosition({0.6f, 0.5f, 0});
    step();
    step();
    EXPECT_FALSE(rb.isSleeping()) << "woken by the jump";
    jumper.setPosition({15, 0.5f, 15});

    settle();
    jumper.setPosition(crate.position() + ck::Vec3{0, 0.9f, 0});  // lands on it from above
    step();
    step();
    EXPECT_FALSE(rb.isSleeping()) << "woken by the second jump";
    jumper.setPosition({15, 0.5f, 15});

    settle();
    EXPECT_EQ(world.overlapSphere(crate.position(), 0.1f).size(), 1u);
}

TEST_F(PhysicsTest, DestroyingObjectsWithBodiesMidRunIsClean) {
    box("Ground", {0, -0.5f, 0}, {40, 1, 40});
    ck::Object& enemy = make("enemy", {0, 0, 0});
    ck::Object& limb = make("limb", {0, 2, 0}, &enemy);
    limb.add<ck::RigidBody>();
    limb.add<ck::CapsuleCollider>(0.2f, 1.0f);
    ck::Object& other = make("other", {1, 2, 0});
    other.add<ck::BoxCollider>();
    other.add<ck::RigidBody>();
    for (int i = 0; i < 30; ++i) step();
    scene.destroy(enemy);
    scene.destroy(other);
    step();
    EXPECT_EQ(world.dynamicBodyCount(), 0u);
    EXPECT_EQ(world.colliderCount(), 1u);
    step();
    EXPECT_EQ(names(world.overlapSphere({0, 0, 0}, 3)), (std::vector<std::string>{"Ground"}));
}

}  // namespace

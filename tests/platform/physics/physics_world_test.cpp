// The physics world (physics_world.cpp): cloned objects and a world added after them.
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

// Builds objects before they belong to a world, then brings them in: clones of inactive templates
// by activating them, and objects already active in a scene by joinActive(). A template stays out
// throughout, while its clone gets its own collider and body that take part from activation on.
// The last test needs a scene of its own, because the fixture adds its world before any object
// exists.
TEST_F(PhysicsTest, ClonedObjectWithCollidersTakesPart) {
    ck::Object& tmpl = scene.createObject("enemy", nullptr, false);
    ck::Object& bodyObj = scene.createObject("body", &tmpl);
    bodyObj.add<ck::CapsuleCollider>(0.5f, 2.0f);
    bodyObj.add<ck::RigidBody>().setKinematic(true);
    bodyObj.add<TouchLog>(&trace);
    ck::Object& castle = box("castle", {0, 0, 0}, {2, 2, 2}, true);
    // The one hit is the castle; the template's capsule sits at the origin too but does not count.
    EXPECT_TRUE(world.overlapSphere({0, 0, 0}, 3).size() == 1) << "the template is inactive";

    // At z = 1.2 the capsule of radius 0.5 reaches back to 0.7, inside the castle's face at 1.
    ck::Object& clone = scene.clone(tmpl, {0, 0, 1.2f}, {});
    ck::Object& cloneBody = clone.child(0);
    auto* cap = cloneBody.get<ck::CapsuleCollider>();
    ASSERT_NE(cap, nullptr);
    EXPECT_FALSE(cap->takesPart()) << "the clone is inactive like its template";
    clone.activate();
    EXPECT_TRUE(cap->takesPart());
    EXPECT_FALSE(bodyObj.get<ck::CapsuleCollider>()->takesPart());
    EXPECT_EQ(cap->radius(), 0.5f);
    EXPECT_EQ(names(world.overlapSphere({0, 0, 1.2f}, 0.1f)), (std::vector<std::string>{"body"}));
    step();
    // Only one side is logged because the castle has no TouchLog.
    EXPECT_EQ(trace, (Trace{"body>castle"}));
    (void)castle;
}

TEST_F(PhysicsTest, CopiedRigidBodyIsBuiltFreshWhenItsCloneActivates) {
    ck::Object& tmpl = scene.createObject("crate", nullptr, false);
    tmpl.add<ck::BoxCollider>();
    auto& rb = tmpl.add<ck::RigidBody>();
    rb.setUseGravity(false);
    rb.setVelocity({1, 0, 0});
    ck::Object& a = scene.clone(tmpl, {0, 0, 0}, {});
    ck::Object& b = scene.clone(tmpl, {0, 0, 10}, {});
    a.activate();
    b.activate();
    // Without gravity, a speed of 1 over 50 steps of 0.02 s gives x = 1. The clones start 10 apart
    // in z, so they cannot collide.
    for (int i = 0; i < 50; ++i) step();
    EXPECT_NEAR(a.position().x, 1.0f, 1e-3f);
    EXPECT_NEAR(b.position().x, 1.0f, 1e-3f);
    EXPECT_EQ(tmpl.position().x, 0.0f);
    EXPECT_EQ(world.dynamicBodyCount(), 2u);
}

TEST_F(PhysicsTest, WorldAddedLaterTakesInWhatIsAlreadyActive) {
    ck::Scene other;
    ck::Object& o = other.createObject("early");
    o.add<ck::BoxCollider>();
    auto& w = other.addSystem<ck::PhysicsWorld>();
    // Adding the world takes in nothing by itself; the box appears only after joinActive().
    EXPECT_TRUE(w.overlapSphere({}, 1).empty());
    w.joinActive(other);
    EXPECT_EQ(names(w.overlapSphere({}, 1)), (std::vector<std::string>{"early"}));
}

}  // namespace

// Colliders (collider.cpp): which ones take part in the world and its reports.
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

// Takes colliders out of the world and back, by disabling the component or by deactivating an
// object or its parent, and checks that queries and contact reports both follow. Queries reflect a
// toggle at once, with no step in between. Contact reports reach the trace only during a step, so
// those checks clear the trace, toggle, step and then compare.
TEST_F(PhysicsTest, OnlyEnabledCollidersOfActiveObjectsTakePart) {
    ck::Object& parent = make("parent", {0, 0, 0});
    ck::Object& child = make("child", {0, 0, 5}, &parent);
    auto& childBox = child.add<ck::BoxCollider>();
    ck::Object& other = box("other", {0, 0, 10});
    auto& otherBox = *other.get<ck::BoxCollider>();
    // Hits come nearest first, so the child at z = 5 precedes the other box at z = 10.
    auto all = [&] { return names(world.raycastAll({0, 0, 0}, {0, 0, 1})); };
    ASSERT_EQ(all(), (std::vector<std::string>{"child", "other"}));

    otherBox.setEnabled(false);
    EXPECT_EQ(all(), (std::vector<std::string>{"child"}));
    EXPECT_FALSE(otherBox.takesPart());
    parent.deactivate();
    EXPECT_TRUE(all().empty()) << "a child of an inactive parent is out";
    EXPECT_TRUE(world.overlapSphere({0, 0, 5}, 1).empty());

    parent.activate();
    otherBox.setEnabled(true);
    EXPECT_EQ(all(), (std::vector<std::string>{"child", "other"}));
    EXPECT_TRUE(childBox.takesPart());
    EXPECT_EQ(world.colliderCount(), 2u);
}

TEST_F(PhysicsTest, InactiveCollidersNeitherReportNorAreReportedAbout) {
    ck::Object& castle = box("castle", {0, 0, 0}, {4, 4, 4}, true);
    castle.add<TouchLog>(&trace);
    ck::Object& enemy = box("enemy", {1, 0, 0});
    enemy.add<TouchLog>(&trace);
    step();
    EXPECT_EQ(trace, (Trace{"castle>enemy", "enemy>castle"}));

    trace.clear();
    enemy.get<ck::BoxCollider>()->setEnabled(false);
    step();
    EXPECT_TRUE(trace.empty());
    // The enemy is switched back on before the castle goes, so each side is tested as the only one
    // missing.
    enemy.get<ck::BoxCollider>()->setEnabled(true);
    castle.deactivate();
    step();
    EXPECT_TRUE(trace.empty());
}

}  // namespace

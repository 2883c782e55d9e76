// The query tree built in bulk (tree_bulk_build.cpp) answers as one built leaf by leaf.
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

// A world of its own, for comparing two worlds that were built differently.
struct FieldWorld {
    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::PhysicsWorld& world = scene.addSystem<ck::PhysicsWorld>();
    Trace trace;
    std::vector<ck::Object*> field;

    // Collider i of a field: spheres, boxes and capsules on a grid, every fifth one kinematic
    // (it walks), every thirteenth one a trigger that logs what it touches.
    void place(int i) {
        const ck::Vec3 at{static_cast<float>(i % 50) * 1.3f - 30, static_cast<float>(i % 3) * 0.7f,
                          static_cast<float>(i / 50) * 1.3f - 30};
        ck::Object& o = scene.createObject("f" + std::to_string(i));
        o.setPosition(at);
        if (i % 5 == 0) o.add<ck::RigidBody>().setKinematic(true);
        switch (i % 3) {
            case 0:
                o.add<ck::SphereCollider>(0.4f);
                break;
            case 1:
                o.add<ck::BoxCollider>(ck::Vec3{0.6f, 0.9f, 0.5f});
                break;
            default:
                o.add<ck::CapsuleCollider>(0.3f, 1.2f, ck::Vec3{}, i % 2 * 2);
                break;
        }
        if (i % 13 == 0) {
            o.get<ck::Collider>()->setTrigger(true);
            o.add<TouchLog>(&trace);
        }
        field.push_back(&o);
    }
    void step() {
        trace.clear();
        loop.advance(ck::Clock::kFixedStep);
    }
    void walk() {
        for (std::size_t i = 0; i < field.size(); i += 5)
            if (field[i]) field[i]->setPosition(field[i]->position() + ck::Vec3{0.09f, 0, 0.31f});
    }
};

// What a set of ray casts and sphere overlaps across the whole field finds, in query order.
std::vector<std::string> survey(ck::PhysicsWorld& w) {
    std::vector<std::string> seen;
    for (int k = 0; k < 120; ++k) {
        const float x = static_cast<float>(k % 12) * 6 - 33,
                    z = static_cast<float>(k / 12) * 6 - 33;
        for (ck::Collider* c : w.overlapSphere({x, 0.5f, z}, 1.6f + static_cast<float>(k % 4)))
            seen.push_back(c->object().name());
        seen.emplace_back("|");
        for (const ck::RayHit& h : w.raycastAll({x, 3, z - 40}, {0.05f, -0.03f, 1}, 90))
            seen.push_back(h.collider->object().name() + "@" + std::to_string(h.distance));
        seen.emplace_back("/");
    }
    return seen;
}

TEST(PhysicsBulkBuild, ATreeBuiltInBulkAnswersLikeOneBuiltLeafByLeaf) {
    // The same field twice: in one world it joins in a few mass spawns, each put in the tree in
    // one bulk build; in the other it joins in small batches with a query after each, so that
    // every leaf goes in one by one. Every query, trigger report and step must come out the same.
    FieldWorld bulk, single;
    auto spawn = [&](int from, int to) {
        for (int i = from; i < to; ++i) bulk.place(i);
        for (int i = from; i < to; i += 64) {
            for (int j = i; j < std::min(to, i + 64); ++j) single.place(j);
            single.world.overlapSphere({0, 0, 0}, 0.1f);
        }
    };
    auto expectSame = [&](const char* when) {
        SCOPED_TRACE(when);
        ASSERT_EQ(bulk.world.colliderCount(), single.world.colliderCount());
        const auto seen = survey(bulk.world);
        EXPECT_EQ(seen, survey(single.world));
        EXPECT_GT(seen.size(), 2000u) << "the survey meets the field";
    };
    auto walkBoth = [&](int steps) {
        for (int s = 0; s < steps; ++s) {
            bulk.walk();
            single.walk();
            bulk.step();
            single.step();
            ASSERT_EQ(bulk.trace, single.trace) << "step " << s;
        }
    };

    spawn(0, 2500);  // into an empty tree
    expectSame("joined, before any step");
    walkBoth(40);
    expectSame("walked");
    spawn(2500, 3700);  // as many again as a quarter of the tree and more: all of it rebuilt
    expectSame("a second mass spawn");
    // A mass spawn of which some leave again before the tree is read (taken out of the field
    // at once), and more of the field destroyed at the end of the frame.
    for (FieldWorld* w : {&bulk, &single}) {
        for (int i = 3700; i < 5000; ++i) w->place(i);
        for (std::size_t i = 3; i < w->field.size(); i += 9) {
            w->field[i]->deactivate();
            w->field[i] = nullptr;
        }
        for (std::size_t i = 7; i < w->field.size(); i += 11) {
            if (!w->field[i]) continue;
            w->scene.destroy(*w->field[i]);
            w->field[i] = nullptr;
        }
    }
    walkBoth(40);
    expectSame("walked after a spawn that lost some of it at once");
    spawn(5000, 5300);  // a trickle: one by one in both
    walkBoth(5);
    expectSame("a trickle joined");
    EXPECT_FALSE(bulk.trace.empty() && single.trace.empty()) << "the triggers report something";
}

}  // namespace

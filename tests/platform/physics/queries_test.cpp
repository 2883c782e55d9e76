// Physics queries (queries.cpp): ray casts and sphere overlaps, on a world that moves.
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

// ---------------------------------------------------------------- ray casts

TEST_F(PhysicsTest, RayReturnsEveryHitNearestFirstWithEntryPoints) {
    // Joined far-to-near, so join order cannot pass for distance order.
    box("far", {30, 0, 0});
    make("capsule", {20, 0, 0}).add<ck::CapsuleCollider>(0.5f, 3.0f);
    make("sphere", {10, 0, 0}).add<ck::SphereCollider>(2.0f);
    box("near", {5, 0, 0}, {2, 2, 2});
    box("aside", {15, 5, 0});  // off the ray

    auto hits = world.raycastAll({0, 0, 0}, {2, 0, 0}, 100);
    ASSERT_EQ(names(hits), (std::vector<std::string>{"near", "sphere", "capsule", "far"}));
    const float expected[] = {4.0f, 8.0f, 19.5f, 29.5f};
    for (std::size_t i = 0; i < hits.size(); ++i) {
        EXPECT_NEAR(hits[i].distance, expected[i], 1e-4f) << names(hits)[i];
        EXPECT_NEAR(hits[i].point.x, expected[i], 1e-4f);
        EXPECT_NEAR(hits[i].normal.x, -1.0f, 1e-4f);
    }
}

TEST_F(PhysicsTest, RayHitsRotatedAndOffsetShapesWhereTheyAre) {
    // A capsule lying along x (axis 0), centred 2 units above its object.
    ck::Object& o = make("lying", {0, 0, 10});
    o.add<ck::CapsuleCollider>(0.5f, 4.0f, ck::Vec3{0, 2, 0}, 0);
    // A box turned 45 degrees about y: its corner points at the ray.
    ck::Object& b = box("turned", {10, 0, 0}, {2, 2, 2});
    b.setRotation(ck::axisAngle({0, 1, 0}, 3.14159265f / 4));
    world.syncTransforms();

    auto down = world.raycastAll({1.5f, 10, 10}, {0, -1, 0});
    ASSERT_EQ(names(down), (std::vector<std::string>{"lying"}));
    EXPECT_NEAR(down[0].distance, 10 - 2 - std::sqrt(0.25f - 0.0f), 1e-3f);  // over the cap end
    EXPECT_TRUE(world.raycastAll({2.6f, 10, 10}, {0, -1, 0}).empty()) << "past the cap";

    auto along = world.raycastAll({0, 0, 0}, {1, 0, 0});
    ASSERT_EQ(names(along), (std::vector<std::string>{"turned"}));
    EXPECT_NEAR(along[0].distance, 10 - std::sqrt(2.0f), 1e-4f);
}

TEST_F(PhysicsTest, UnboundedRayReachesFarCollidersAndDistanceLimitsCut) {
    box("near", {0, 0, 10});
    box("far", {0, 0, 5000});
    EXPECT_EQ(names(world.raycastAll({0, 0, 0}, {0, 0, 1})),
              (std::vector<std::string>{"near", "far"}));
    auto far = world.raycastAll({0, 0, 0}, {0, 0, 1});
    EXPECT_NEAR(far[1].distance, 4999.5f, 1e-2f);
    EXPECT_EQ(names(world.raycastAll({0, 0, 0}, {0, 0, 1}, 100)),
              (std::vector<std::string>{"near"}));
    EXPECT_TRUE(world.raycastAll({0, 0, 0}, {0, 0, 1}, 9.4f).empty());
    EXPECT_TRUE(world.raycastAll({0, 0, 0}, {0, 0, -1}).empty()) << "behind the origin";
}

TEST_F(PhysicsTest, RayFromInsideAColliderSkipsIt) {
    box("room", {0, 0, 0}, {10, 10, 10});
    make("ball", {0, 0, 2}).add<ck::SphereCollider>(1.0f);
    make("pill", {0, 0, 6}).add<ck::CapsuleCollider>(0.5f, 2.0f);
    EXPECT_EQ(names(world.raycastAll({0, 0, 0}, {0, 0, 1})),
              (std::vector<std::string>{"ball", "pill"}));
    EXPECT_EQ(names(world.raycastAll({0, 0, 2}, {0, 0, 1})), (std::vector<std::string>{"pill"}));
    EXPECT_TRUE(world.raycastAll({0, 0, 6}, {0, 0, 1}).empty());
}

TEST_F(PhysicsTest, DegenerateRaysMeetNothing) {
    box("b", {0, 0, 5});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(world.raycastAll({0, 0, 0}, {0, 0, 0}).empty());
    EXPECT_TRUE(world.raycastAll({0, 0, 0}, {0, nan, 1}).empty());
    EXPECT_TRUE(world.raycastAll({0, 0, 0}, {0, 0, 1}, -1).empty());
    EXPECT_TRUE(world.raycastAll({nan, 0, 0}, {0, 0, 1}).empty());
}

// ---------------------------------------------------------------- sphere overlaps

TEST_F(PhysicsTest, OverlapFindsTouchingCollidersInJoinOrder) {
    box("b0", {3, 0, 0});                                                       // face at 2.5
    make("s1", {-2.9f, 0, 0}).add<ck::SphereCollider>(0.5f);                    // surface at 2.4
    make("c2", {0, 3, 0}).add<ck::CapsuleCollider>(0.5f, 2.0f, ck::Vec3{}, 0);  // lying, 2.5 away
    box("t3", {0, 0, -2.7f}, {1, 1, 1}, true);  // trigger, face at 2.2
    box("out", {0, 0, 3.2f});                   // face at 2.7
    box("corner", {2.2f, 2.2f, 0});             // its nearest corner is sqrt(2)*1.7 = 2.40 away

    EXPECT_EQ(names(world.overlapSphere({0, 0, 0}, 2.5f)),
              (std::vector<std::string>{"b0", "s1", "c2", "t3", "corner"}));
    EXPECT_EQ(names(world.overlapSphere({0, 0, 0}, 2.3f)), (std::vector<std::string>{"t3"}));
    EXPECT_TRUE(world.overlapSphere({0, 0, 0}, -1).empty());
}

TEST_F(PhysicsTest, QueriesSeeMovedCollidersAfterTheStep) {
    ck::Object& o = box("mover", {0, 0, 0});
    o.setPosition({10, 0, 0});
    EXPECT_EQ(names(world.overlapSphere({0, 0, 0}, 1)), (std::vector<std::string>{"mover"}))
        << "poses are pushed by the step";
    step();
    EXPECT_TRUE(world.overlapSphere({0, 0, 0}, 1).empty());
    EXPECT_EQ(names(world.overlapSphere({10, 0, 0}, 1)), (std::vector<std::string>{"mover"}));
    o.setPosition({20, 0, 0});
    world.syncTransforms();
    EXPECT_EQ(names(world.overlapSphere({20, 0, 0}, 1)), (std::vector<std::string>{"mover"}));
}

TEST_F(PhysicsTest, ACrowdWalkingFarIsFoundWhereItIsAtEveryStep) {
    // Kinematic walkers in a crowd, most walking one way at a steady pace and every fifth one
    // across the others; now and then one jumps back to its start. Their tree leaves keep or
    // change their places as they go; every query must still find each walker where it stands.
    struct Walker {
        ck::Object* o;
        ck::Vec3 start, velocity;
    };
    std::vector<Walker> crowd;
    for (int i = 0; i < 120; ++i) {
        const ck::Vec3 at{static_cast<float>(i % 12) * 1.5f, 0, static_cast<float>(i / 12) * 1.5f};
        ck::Object& o = make("w" + std::to_string(i), at);
        o.add<ck::RigidBody>().setKinematic(true);
        o.add<ck::SphereCollider>(0.3f);
        const ck::Vec3 v = i % 5 == 0 ? ck::Vec3{0.12f, 0, 0} : ck::Vec3{0, 0, 0.05f + 0.001f * i};
        crowd.push_back({&o, at, v});
    }
    ck::Object& gate = box("gate", {9, 0, 40}, {30, 4, 2}, true);
    gate.add<TouchLog>(&trace);
    int crossed = 0;
    for (int s = 1; s <= 900; ++s) {
        for (std::size_t i = 0; i < crowd.size(); ++i) {
            Walker& w = crowd[i];
            const bool back = (s + static_cast<int>(i) * 7) % 311 == 0;
            w.o->setPosition(back ? w.start : w.o->position() + w.velocity);
        }
        trace.clear();
        step();
        if (s % 50 != 0) continue;
        SCOPED_TRACE("step " + std::to_string(s));
        int crossing = 0;
        for (const Walker& w : crowd) {
            const ck::Vec3 at = w.o->position();
            const auto found = names(world.overlapSphere(at, 0.01f));
            EXPECT_NE(std::find(found.begin(), found.end(), w.o->name()), found.end())
                << w.o->name();
            const auto hits = world.raycastAll(at + ck::Vec3{0, 5, 0}, {0, -1, 0}, 10);
            EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [&](const ck::RayHit& h) {
                return &h.collider->object() == w.o;
            })) << w.o->name();
            crossing += std::fabs(at.z - 40) < 1.3f ? 1 : 0;
        }
        EXPECT_EQ(static_cast<int>(
                      std::count_if(trace.begin(), trace.end(),
                                    [](const std::string& t) { return t.rfind("gate>", 0) == 0; })),
                  crossing)
            << "the gate reports exactly the walkers inside it";
        crossed += crossing;
    }
    EXPECT_GT(crossed, 0) << "walkers did come through the gate";
}

// ---------------------------------------------------------------- answers into kept lists

TEST_F(PhysicsTest, KeptListsGetTheSameAnswersAsFreshOnesWhateverTheyHeldBefore) {
    // A row of boxes, two of them side by side at the same distance (a tie broken by join id),
    // a sphere and a trigger; then queries from many hits down to none, through the same two
    // lists, each compared with the fresh answer in the same state, and again after a move.
    ck::Object& mover = box("mover", {0, 0, 12});
    for (int i = 0; i < 6; ++i) box("b" + std::to_string(i), {0, 0, 2.0f + 1.5f * i});
    box("twinL", {-0.3f, 0, 20}, {0.8f, 1, 1});
    box("twinR", {0.3f, 0, 20}, {0.8f, 1, 1});
    make("ball", {0, 0, 25}).add<ck::SphereCollider>(1.0f);
    box("zone", {0, 0, 30}, {3, 3, 3}, true);

    struct Ray {
        ck::Vec3 origin, direction;
        float maxDistance;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Ray rays[] = {
        {{0, 0, -5}, {0, 0, 1}, inf},   // through everything
        {{0, 0, -5}, {0, 0, 1}, 11.5f},  // the first few
        {{0, 0, 20}, {0, 0, 1}, inf},   // from inside the twins: the ball and the zone
        {{0, 0, 40}, {0, 0, 1}, inf},   // past everything
        {{0, 0, 0}, {0, 0, 0}, inf},    // no direction
    };
    struct Sphere {
        ck::Vec3 center;
        float radius;
    };
    const Sphere spheres[] = {{{0, 0, 15}, 20}, {{0, 0, 20}, 0.1f}, {{0, 0, 60}, 1}, {{0, 0, 5}, -1}};

    std::vector<ck::RayHit> hits;
    std::vector<ck::Collider*> found;
    auto compareAll = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const Ray& r : rays) {
            const auto fresh = world.raycastAll(r.origin, r.direction, r.maxDistance);
            world.raycastAll(r.origin, r.direction, r.maxDistance, hits);
            ASSERT_EQ(hits.size(), fresh.size()) << r.origin.z << " " << r.maxDistance;
            for (std::size_t i = 0; i < hits.size(); ++i) {
                EXPECT_EQ(hits[i].collider, fresh[i].collider);
                EXPECT_EQ(hits[i].distance, fresh[i].distance);
                EXPECT_EQ(hits[i].point, fresh[i].point);
                EXPECT_EQ(hits[i].normal, fresh[i].normal);
            }
        }
        for (const Sphere& q : spheres) {
            world.overlapSphere(q.center, q.radius, found);
            EXPECT_EQ(found, world.overlapSphere(q.center, q.radius)) << q.center.z;
        }
    };
    compareAll("as joined");
    EXPECT_EQ(names(world.raycastAll({0, 0, -5}, {0, 0, 1}, 11.5f)),
              (std::vector<std::string>{"b0", "b1", "b2", "b3"}))
        << "the table does ask for a short list after a long one";
    world.raycastAll({0, 0, 18}, {0, 0, 1}, inf, hits);
    EXPECT_EQ(names(hits), (std::vector<std::string>{"twinL", "twinR", "ball", "zone"}));

    mover.setPosition({0, 0, 20});  // now a third one at the twins' distance, joined first
    step();
    compareAll("after a move");
    world.raycastAll({0, 0, 18}, {0, 0, 1}, inf, hits);
    EXPECT_EQ(names(hits), (std::vector<std::string>{"mover", "twinL", "twinR", "ball", "zone"}));

    // A long answer's storage serves the shorter ones after it.
    world.overlapSphere({0, 0, 15}, 20, found);
    const ck::Collider* const* storage = found.data();
    world.overlapSphere({0, 0, 20}, 0.1f, found);
    EXPECT_EQ(found.data(), storage);
    EXPECT_EQ(names(found), (std::vector<std::string>{"mover", "twinL", "twinR"}));
}

TEST_F(PhysicsTest, AFieldJoiningAtOnceIsFoundWhereItIsBeforeAndAfterItMoves) {
    // Thousands of colliders joining together are put in the tree in one go, with the few that
    // were there before; a trickle joining later goes in one by one. Queries before the first
    // step, after moves, removals and later joins must find each collider exactly where it is.
    // Every seventh one climbs above the others and walks through a gate up there.
    ck::Object& gate = box("gate", {0, 3, 30}, {200, 1, 1}, true);
    gate.add<TouchLog>(&trace);
    box("Ground", {0, -0.5f, 0}, {200, 1, 200});
    step();
    std::vector<ck::Object*> field;
    auto place = [&](int i) {
        const ck::Vec3 at{static_cast<float>(i % 60) * 1.5f - 45, 1,
                          static_cast<float>(i / 60) * 1.5f - 30};
        ck::Object& o = make("s" + std::to_string(i), at);
        o.add<ck::RigidBody>().setKinematic(true);
        o.add<ck::SphereCollider>(0.3f);
        field.push_back(&o);
    };
    for (int i = 0; i < 3000; ++i) place(i);
    auto expectEachFoundAlone = [&](const char* when) {
        SCOPED_TRACE(when);
        for (ck::Object* o : field) {
            if (!o) continue;
            auto found = names(world.overlapSphere(o->position(), 0.1f));
            std::erase(found, "gate");  // a walker may have stopped in the gate
            ASSERT_EQ(found, std::vector<std::string>{o->name()});
            auto hits =
                names(world.raycastAll(o->position() + ck::Vec3{0, 0.5f, 0}, {0, -1, 0}, 1));
            std::erase(hits, "gate");
            ASSERT_EQ(hits, std::vector<std::string>{o->name()});
        }
    };
    expectEachFoundAlone("joined, before any step");
    EXPECT_EQ(world.overlapSphere({0, 0, 0}, 300).size(), 3002u) << "the field and the two boxes";

    for (std::size_t i = 0; i < field.size(); i += 7)
        field[i]->setPosition(field[i]->position() + ck::Vec3{0, 2, 0});
    int reported = 0;
    for (int s = 0; s < 80; ++s) {
        for (std::size_t i = 0; i < field.size(); i += 7)
            field[i]->setPosition(field[i]->position() + ck::Vec3{0, 0, 0.23f});
        trace.clear();
        step();
        for (std::size_t i = 0; i < field.size(); ++i) {
            const bool inside = std::fabs(field[i]->position().z - 30) < 0.75f && i % 7 == 0;
            const bool near = std::fabs(field[i]->position().z - 30) < 0.85f && i % 7 == 0;
            const bool told =
                std::find(trace.begin(), trace.end(), "gate>" + field[i]->name()) != trace.end();
            if (inside) {
                EXPECT_TRUE(told) << field[i]->name() << " at step " << s;
            }
            if (told) {
                EXPECT_TRUE(near) << field[i]->name() << " at step " << s;
            }
            reported += told ? 1 : 0;
        }
    }
    EXPECT_GT(reported, 0) << "walkers did come through the gate";
    for (std::size_t i = 3; i < field.size(); i += 11) {
        scene.destroy(*field[i]);
        field[i] = nullptr;
    }
    for (int i = 3000; i < 3040; ++i) place(i);
    step();
    expectEachFoundAlone("moved, some gone, a few more joined");
}

}  // namespace

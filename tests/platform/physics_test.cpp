// Physics facility: queries, who takes part, contact reports and their dispatch, dynamic bodies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/time/frame_loop.h"

namespace {

using Trace = std::vector<std::string>;

// Logs every report as "<own object>><other object>" and may act on it.
class TouchLog : public ck::Cloneable<TouchLog> {
public:
    TouchLog(Trace* t, std::function<void(ck::Collider&)> act = {})
        : trace(t), action(std::move(act)) {}
    Trace* trace;
    std::function<void(ck::Collider&)> action;
    void onTouch(ck::Collider& other) override {
        trace->push_back(object().name() + ">" + other.object().name());
        if (action) action(other);
    }
};

struct PhysicsTest : ::testing::Test {
    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::PhysicsWorld& world = scene.addSystem<ck::PhysicsWorld>();
    Trace trace;

    ck::Object& make(const std::string& name, ck::Vec3 at, ck::Object* parent = nullptr) {
        ck::Object& o = scene.createObject(name, parent);
        o.setPosition(at);
        return o;
    }
    ck::Object& box(const std::string& name, ck::Vec3 at, ck::Vec3 size = {1, 1, 1},
                    bool trigger = false) {
        ck::Object& o = make(name, at);
        o.add<ck::BoxCollider>(size).setTrigger(trigger);
        return o;
    }
    // One fixed physics step.
    void step() { loop.advance(ck::Clock::kFixedStep); }

    static std::vector<std::string> names(const std::vector<ck::Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->object().name());
        return out;
    }
    static std::vector<std::string> names(const std::vector<ck::RayHit>& hs) {
        std::vector<std::string> out;
        for (auto& h : hs) out.push_back(h.collider->object().name());
        return out;
    }
};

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

// ---------------------------------------------------------------- taking part

TEST_F(PhysicsTest, OnlyEnabledCollidersOfActiveObjectsTakePart) {
    ck::Object& parent = make("parent", {0, 0, 0});
    ck::Object& child = make("child", {0, 0, 5}, &parent);
    auto& childBox = child.add<ck::BoxCollider>();
    ck::Object& other = box("other", {0, 0, 10});
    auto& otherBox = *other.get<ck::BoxCollider>();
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
    enemy.get<ck::BoxCollider>()->setEnabled(true);
    castle.deactivate();
    step();
    EXPECT_TRUE(trace.empty());
}

// ---------------------------------------------------------------- contact reports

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

// ---------------------------------------------------------------- dynamic bodies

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

// ---------------------------------------------------------------- cloning

TEST_F(PhysicsTest, ClonedObjectWithCollidersTakesPart) {
    ck::Object& tmpl = scene.createObject("enemy", nullptr, false);
    ck::Object& bodyObj = scene.createObject("body", &tmpl);
    bodyObj.add<ck::CapsuleCollider>(0.5f, 2.0f);
    bodyObj.add<ck::RigidBody>().setKinematic(true);
    bodyObj.add<TouchLog>(&trace);
    ck::Object& castle = box("castle", {0, 0, 0}, {2, 2, 2}, true);
    EXPECT_TRUE(world.overlapSphere({0, 0, 0}, 3).size() == 1) << "the template is inactive";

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
    EXPECT_TRUE(w.overlapSphere({}, 1).empty());
    w.joinActive(other);
    EXPECT_EQ(names(w.overlapSphere({}, 1)), (std::vector<std::string>{"early"}));
}

}  // namespace

// Physics facility: a collider follows its object however the object, or an ancestor, moves
// (position, rotation, scale, a new parent), both when few objects moved since the last step
// and when most did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/time/frame_loop.h"

namespace {

// A crowd of objects without colliders that move every step: with them, most of what moved has
// nothing to follow.
struct Field {
    // Declared first because the loop and the world are both built from it.
    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::PhysicsWorld& world = scene.addSystem<ck::PhysicsWorld>();
    std::vector<ck::Object*> crowd;

    Field(int statics, int crowdSize) {
        for (int i = 0; i < statics; ++i) {
            ck::Object& o = scene.createObject("static");
            // A grid 20 wide with a spacing of 3, far below the chains: i = 47 is column 7, row 2,
            // so x = 21 and z = 6.
            o.setPosition({static_cast<float>(i % 20) * 3, -50, static_cast<float>(i / 20) * 3});
            o.add<ck::BoxCollider>();
        }
        for (int i = 0; i < crowdSize; ++i) crowd.push_back(&scene.createObject("crowd"));
    }
    void step() {
        // The crowd moves right before the loop advances, so its moves are pending in the same
        // step as those the test made.
        for (ck::Object* o : crowd) o->setLocalPosition(o->localPosition() + ck::Vec3{0, 0.1f, 0});
        loop.advance(ck::Clock::kFixedStep);
    }
    // Looks for this one object among all that overlap a tiny sphere, so neighbours at the same
    // spot do not matter. An unscaled leaf is found up to 0.5 + 0.05 = 0.55 from its centre.
    bool foundAt(const ck::Object& o, ck::Vec3 at) const {
        for (ck::Collider* c : world.overlapSphere(at, 0.05f))
            if (&c->object() == &o) return true;
        return false;
    }
};

struct Chain {
    // The scene owns all three objects; these pointers dangle once the object, or one above it, is
    // destroyed.
    ck::Object* top;
    ck::Object* middle;
    ck::Object* leaf;  // carries the collider, a sphere of radius 0.5 at its origin
};

Chain makeChain(ck::Scene& scene, ck::Vec3 at) {
    ck::Object& top = scene.createObject("top");
    top.setPosition(at);
    ck::Object& middle = scene.createObject("middle", &top);
    // The two offsets lie on different axes, so turning either the top or the middle about y would
    // carry the leaf along. With the top at (10, 0, 10) the leaf starts at (12, 0, 13).
    middle.setLocalPosition({2, 0, 0});
    ck::Object& leaf = scene.createObject("leaf", &middle);
    leaf.setLocalPosition({0, 0, 3});
    leaf.add<ck::SphereCollider>(0.5f);
    return {&top, &middle, &leaf};
}

struct MoveCase {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing. A move has
    // to shift the leaf by more than 1, which the test asserts.
    void (*move)(const Chain& chain, ck::Object& elsewhere);
};

const MoveCase kMoves[] = {
    {"the leaf's own position",
     [](const Chain& c, ck::Object&) {
         c.leaf->setLocalPosition({0, 4, 3});
     }},
    {"the leaf's world position",
     [](const Chain& c, ck::Object&) {
         c.leaf->setPosition({-30, 1, 7});
     }},
    {"the middle's position",
     [](const Chain& c, ck::Object&) {
         c.middle->setLocalPosition({9, 0, 0});
     }},
    {"the top's rotation",
     [](const Chain& c, ck::Object&) {
         // The leaf is sqrt(13), about 3.6, from the top, so a turn of 1.2 radians shifts it by
         // about 4.1.
         c.top->setLocalRotation(ck::axisAngle({0, 1, 0}, 1.2f));
     }},
    {"the middle's rotation",
     [](const Chain& c, ck::Object&) {
         // Turns the leaf's offset of 3 along z out of the ground plane, a shift of about 2.1.
         c.middle->setRotation(ck::axisAngle({1, 0, 0}, 0.7f));
     }},
    {"the top's scale",
     [](const Chain& c, ck::Object&) {
         // The leaf's offset from the top grows from (2, 0, 3) to (6, 0, 9), though its own local
         // values stay the same.
         c.top->setLocalScale({3, 3, 3});
     }},
    {"a new parent, then that parent's move",
     [](const Chain& c, ck::Object& elsewhere) {
         // The new parent moves in the same frame as the attachment, so one step has to pick up
         // both changes.
         c.middle->attachTo(&elsewhere);
         elsewhere.setPosition(elsewhere.position() + ck::Vec3{0, 0, 12});
     }},
    {"back to the root, then a move",
     [](const Chain& c, ck::Object&) {
         c.leaf->detach();
         c.leaf->setLocalPosition(c.leaf->localPosition() + ck::Vec3{5, 0, 0});
     }},
};

TEST(PhysicsMoves, AColliderIsFoundWhereItsObjectWentHoweverItOrAnAncestorMoved) {
    // Few movers among many colliders, then most of what moves has no collider.
    for (int crowd : {0, 400}) {
        for (const MoveCase& m : kMoves) {
            SCOPED_TRACE(std::string(m.name) + (crowd ? ", in a moving crowd" : ""));
            // A new scene for each case keeps one move from affecting the next.
            Field f(200, crowd);
            Chain c = makeChain(f.scene, {10, 0, 10});
            ck::Object& elsewhere = f.scene.createObject("elsewhere");
            elsewhere.setPosition({-20, 0, -20});
            // Settles the starting poses, leaving the case's move as the only change to the chain
            // before the next step.
            f.step();
            const ck::Vec3 before = c.leaf->position();
            ASSERT_TRUE(f.foundAt(*c.leaf, before));
            m.move(c, elsewhere);
            const ck::Vec3 after = c.leaf->position();
            // A shift above 1 exceeds the 0.55 reach of the probe, so the old and the new place
            // cannot both find an unscaled leaf.
            ASSERT_GT(ck::length(after - before), 1.0f) << "the case moves the leaf";
            EXPECT_TRUE(f.foundAt(*c.leaf, before)) << "queries before the step see the old place";
            f.step();
            EXPECT_TRUE(f.foundAt(*c.leaf, after));
            EXPECT_FALSE(f.foundAt(*c.leaf, before));
            // Nothing in the chain moved this time; the collider must not slip back or be lost.
            f.step();
            EXPECT_TRUE(f.foundAt(*c.leaf, after)) << "and it stays there";
        }
    }
}

TEST(PhysicsMoves, ObjectsDestroyedAfterMovingLeaveTheOthersFollowing) {
    for (int crowd : {0, 400}) {
        SCOPED_TRACE(crowd);
        Field f(50, crowd);
        std::vector<Chain> chains;
        for (int i = 0; i < 6; ++i)
            chains.push_back(makeChain(f.scene, {static_cast<float>(i) * 20, 0, 40}));
        f.step();
        // Every chain moves; every other one, or its leaf, is destroyed in the same frame.
        for (std::size_t i = 0; i < chains.size(); ++i) {
            chains[i].top->setPosition(chains[i].top->position() + ck::Vec3{0, 0, 5});
            // Chains 0 and 3 go entirely, since destroying the top takes its children along; 1 and
            // 4 lose only the leaf, and 2 and 5 stay whole. The move comes first, so the step
            // meets moves of objects that are gone.
            if (i % 3 == 0) f.scene.destroy(*chains[i].top);
            if (i % 3 == 1) f.scene.destroy(*chains[i].leaf);
        }
        f.step();
        // Visits just the whole chains, 2 and 5, whose pointers are all still valid.
        for (std::size_t i = 2; i < chains.size(); i += 3) {
            chains[i].top->setPosition(chains[i].top->position() + ck::Vec3{0, 0, 5});
            f.step();
            EXPECT_TRUE(f.foundAt(*chains[i].leaf, chains[i].leaf->position())) << i;
        }
        // The 50 statics plus the leaves of chains 2 and 5.
        EXPECT_EQ(f.world.colliderCount(), 50u + 2u);
    }
}

// Many steps of random moves over a few chains: after every step each leaf is where its object
// is, and nowhere else.
TEST(PhysicsMoves, RandomMovesOfAHierarchyKeepEveryColliderWhereItsObjectIs) {
    for (int crowd : {0, 400}) {
        SCOPED_TRACE(crowd);
        Field f(100, crowd);
        std::vector<Chain> chains;
        for (int i = 0; i < 8; ++i)
            chains.push_back(makeChain(f.scene, {static_cast<float>(i) * 25, 0, 0}));
        // A fixed seed makes each run repeat the same moves, so a failing step number can be
        // reproduced.
        std::uint32_t seed = 12345;
        auto next = [&seed](std::uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            // The low bits of such a generator repeat after short periods, so the lowest 8 are
            // dropped. The multiplication above wraps, which is well defined for unsigned values.
            return (seed >> 8) % n;
        };
        for (int s = 0; s < 200; ++s) {
            // Three moves per step may land on the same chain, so a leaf and its ancestors can
            // change together before the world catches up.
            for (int k = 0; k < 3; ++k) {
                const Chain& c = chains[next(static_cast<std::uint32_t>(chains.size()))];
                ck::Object* parts[] = {c.top, c.middle, c.leaf};
                ck::Object& o = *parts[next(3)];
                // From 0 to 6.27, just under a full turn in radians; the other two cases rescale
                // it.
                const float a = static_cast<float>(next(628)) / 100;
                switch (next(3)) {
                    case 0:
                        // Shifts x and z by opposite amounts: a = 5 gives +2 and -2. Drawing
                        // around 3 lets objects wander both ways.
                        o.setLocalPosition(o.localPosition() + ck::Vec3{a - 3, 0, 3 - a});
                        break;
                    case 1:
                        o.setLocalRotation(ck::axisAngle({0, 1, 0}, a));
                        break;
                    default:
                        // Between 0.5 and about 1.55, so a scale never reaches zero or turns
                        // negative.
                        o.setLocalScale(ck::Vec3{1, 1, 1} * (0.5f + a / 6));
                        break;
                }
            }
            f.step();
            for (const Chain& c : chains) {
                const ck::Vec3 at = c.leaf->position();
                ASSERT_TRUE(f.foundAt(*c.leaf, at)) << "step " << s;
                // Shifts, turns about y and scales all keep the leaf at y = 0, so a point 20 above
                // it must be empty.
                ASSERT_FALSE(f.foundAt(*c.leaf, at + ck::Vec3{0, 20, 0})) << "step " << s;
            }
        }
    }
}

}  // namespace

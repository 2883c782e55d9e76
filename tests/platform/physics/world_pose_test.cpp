// The physics world's shortcut for the pose of a root's child gives, bit for bit, what the
// general walk gives, and its comparisons keep float equality (0 equals -0, NaN equals nothing):
// whether a collider counts as moved decides when its contacts are tested again.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "platform/core/scene.h"
#include "platform/physics/world_pose.h"

namespace {

using ck::Quat;
using ck::Vec3;
using ck::physics_detail::Pose;
using ck::physics_detail::identityBits;
using ck::physics_detail::oneBits;
using ck::physics_detail::same;
using ck::physics_detail::samePosition;
using ck::physics_detail::sameRotation;
using ck::physics_detail::sameScale;
using ck::physics_detail::worldPose;
using ck::physics_detail::worldPoseDeep;

// Compares the 32-bit patterns, since float == would take 0 and -0 as equal and would fail a NaN
// against its own copy.
bool bitsEqual(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Lays both poses out in the same order, so the index in a failure message names the value: 0 to 2
// position, 3 to 6 rotation, 7 to 9 scale. EXPECT rather than ASSERT lets one run show each value
// that differs.
void expectBitsEqual(const Pose& a, const Pose& b) {
    const float fa[] = {a.position.x, a.position.y, a.position.z, a.rotation.x, a.rotation.y,
                        a.rotation.z, a.rotation.w, a.scale.x,    a.scale.y,    a.scale.z};
    const float fb[] = {b.position.x, b.position.y, b.position.z, b.rotation.x, b.rotation.y,
                        b.rotation.z, b.rotation.w, b.scale.x,    b.scale.y,    b.scale.z};
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(bitsEqual(fa[i], fb[i])) << "value " << i;
}

struct Case {
    const char* name;
    Quat rootRotation;
    Vec3 rootScale;
    Quat childRotation;
    Vec3 childScale;
    int extraDepth;  // parents above the root's place
};

TEST(WorldPose, TheShortcutGivesTheGeneralWalksPoseBitForBit) {
    const float nz = -0.0f;
    const Case cases[] = {
        {"walker: plain root, plain child", {}, {1, 1, 1}, {}, {1, 1, 1}, 0},
        {"child turned and scaled", {}, {1, 1, 1}, ck::axisAngle({0, 1, 0}, 0.7f), {2, 1, 3}, 0},
        {"child scaled by minus zero", {}, {1, 1, 1}, {}, {nz, 1, 1}, 0},
        {"root turned", ck::axisAngle({0, 1, 0}, 1.1f), {1, 1, 1}, {}, {1, 1, 1}, 0},
        {"root scaled", {}, {2, 2, 0.5f}, {}, {1, 1, 1}, 0},
        {"root turned by an identity with minus zeros", {nz, nz, nz, 1}, {1, 1, 1}, {}, {1, 1, 1},
         0},
        {"deeper", ck::axisAngle({1, 0, 0}, 0.3f), {1, 2, 1}, {}, {1, 1, 1}, 2},
    };
    for (const Case& c : cases) {
        // expectBitsEqual prints only an index, so this trace is what ties a failure to its case.
        SCOPED_TRACE(c.name);
        ck::Scene scene;
        ck::Object* top = nullptr;
        // Each holder becomes the parent of the next. With extraDepth 2 the root ends up below two
        // moved holders; with 0 the loop does not run, top stays null and the root has no parent.
        for (int i = 0; i < c.extraDepth; ++i) {
            ck::Object& holder = scene.createObject("holder", top);
            holder.setLocalPosition({1.5f, -2, 0.25f});
            top = &holder;
        }
        ck::Object& root = scene.createObject("root", top);
        // Values such as 12.3 and 0.1 have no exact float form, so a pose worked out in another
        // order of operations can round differently and show up in the bits.
        root.setLocalPosition({12.3f, 0.1f, -7.7f});
        root.setLocalRotation(c.rootRotation);
        root.setLocalScale(c.rootScale);
        ck::Object& child = scene.createObject("body", &root);
        child.setLocalPosition({0.3f, 1, -0.1f});
        child.setLocalRotation(c.childRotation);
        child.setLocalScale(c.childScale);
        expectBitsEqual(worldPose(child), worldPoseDeep(child));
        // The root goes through the same check, which covers an object with no parent as well as
        // one below holders.
        expectBitsEqual(worldPose(root), worldPoseDeep(root));
    }
}

TEST(WorldPose, ComparisonsKeepFloatEquality) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each part is chosen so that the changes below really alter it: a turn about y leaves
    // rotation x at 0 and w near 0.97, and the scale differs from 1 in x and from 3 in z.
    const Pose a{{1, 2, 3}, ck::axisAngle({0, 1, 0}, 0.5f), {2, 1, 1}};
    struct Change {
        const char* name;
        void (*apply)(Pose&);
        bool position, rotation, scale;  // still the same after the change
    };
    const Change changes[] = {
        {"nothing", [](Pose&) {}, true, true, true},
        {"position x", [](Pose& p) { p.position.x = 0; }, false, true, true},
        {"position z", [](Pose& p) { p.position.z += 0.001f; }, false, true, true},
        {"rotation x", [](Pose& p) { p.rotation.x = 0.25f; }, true, false, true},
        {"rotation w", [](Pose& p) { p.rotation.w = -p.rotation.w; }, true, false, true},
        {"scale x", [](Pose& p) { p.scale.x = 1; }, true, true, false},
        {"scale z", [](Pose& p) { p.scale.z = 3; }, true, true, false},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each change, so that the changes do not add up.
        Pose b = a;
        c.apply(b);
        EXPECT_EQ(samePosition(a, b), c.position);
        EXPECT_EQ(sameRotation(a, b), c.rotation);
        EXPECT_EQ(sameScale(a, b), c.scale);
        // The whole pose may compare the same only when all three parts do.
        EXPECT_EQ(same(a, b), c.position && c.rotation && c.scale);
    }
    // A zero equals a minus zero; a NaN equals nothing, itself included.
    Pose z{{0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1}};
    Pose nz{{-0.0f, 0, -0.0f}, {-0.0f, 0, 0, 1}, {1, 1, 1}};
    EXPECT_TRUE(same(z, nz));
    Pose n = z;
    n.scale.y = nan;
    // Passing one object as both sides also catches a comparison that answers early on equal
    // addresses or equal bytes.
    EXPECT_FALSE(sameScale(n, n));
    // Starting again from z keeps a single NaN in the pose, in the part under test.
    n = z;
    n.rotation.z = nan;
    EXPECT_FALSE(sameRotation(n, n));
    n = z;
    n.position.y = nan;
    EXPECT_FALSE(samePosition(n, n));
    // The shortcut's tests are bit for bit: an identity written with a -0 is left to the walk.
    EXPECT_TRUE(identityBits(Quat{}));
    EXPECT_FALSE(identityBits(Quat{-0.0f, 0, 0, 1}));
    EXPECT_TRUE(oneBits(Vec3{1, 1, 1}));
    // The literal rounds to the next float above 1, one bit away, so a test with even a tiny
    // tolerance would fail here.
    EXPECT_FALSE(oneBits(Vec3{1, 1, 1.0000001f}));
}

}  // namespace

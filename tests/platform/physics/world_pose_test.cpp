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
using ck::physics_detail::same;
using ck::physics_detail::worldPose;
using ck::physics_detail::worldPoseDeep;

bool bitsEqual(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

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
        SCOPED_TRACE(c.name);
        ck::Scene scene;
        ck::Object* top = nullptr;
        for (int i = 0; i < c.extraDepth; ++i) {
            ck::Object& holder = scene.createObject("holder", top);
            holder.setLocalPosition({1.5f, -2, 0.25f});
            top = &holder;
        }
        ck::Object& root = scene.createObject("root", top);
        root.setLocalPosition({12.3f, 0.1f, -7.7f});
        root.setLocalRotation(c.rootRotation);
        root.setLocalScale(c.rootScale);
        ck::Object& child = scene.createObject("body", &root);
        child.setLocalPosition({0.3f, 1, -0.1f});
        child.setLocalRotation(c.childRotation);
        child.setLocalScale(c.childScale);
        expectBitsEqual(worldPose(child), worldPoseDeep(child));
        expectBitsEqual(worldPose(root), worldPoseDeep(root));
    }
}

TEST(WorldPose, ComparisonsKeepFloatEquality) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(same(Vec3{0, 1, 2}, Vec3{-0.0f, 1, 2}));
    EXPECT_FALSE(same(Vec3{0, 1, 2}, Vec3{0, 1, 2.0001f}));
    EXPECT_FALSE(same(Vec3{nan, 1, 2}, Vec3{nan, 1, 2}));
    EXPECT_TRUE(same(Quat{-0.0f, 0, 0, 1}, Quat{}));
    EXPECT_FALSE(same(Quat{0, 0, 0, -1}, Quat{}));
    EXPECT_FALSE(same(Quat{0, 0, nan, 1}, Quat{0, 0, nan, 1}));
    Pose a{{1, 2, 3}, {}, {1, 1, 1}};
    Pose b = a;
    EXPECT_TRUE(same(a, b));
    b.scale.z = 1.5f;
    EXPECT_FALSE(same(a, b));
    b = a;
    b.rotation.w = nan;
    EXPECT_FALSE(same(b, b));
}

}  // namespace

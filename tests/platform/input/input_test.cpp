// Pointer edges and camera picking: what weapons read each frame to aim at the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "platform/core/scene.h"
#include "platform/input/camera.h"
#include "platform/input/pointer_input.h"
#include "platform/input/screen.h"
#include "platform/time/frame_loop.h"

namespace {

// These tests drive pointer input and a camera through a real scene and compare the results with
// expected states or geometry. In the pointer tests, events are queued by calls such as press and
// take effect when the frame loop advances, so each test feeds events, runs a frame and then
// samples the state. The camera tests need no frames: they turn screen points into rays and world
// points into screen points, and check the two directions against each other and against the
// matrices. Both fixtures declare the scene first, because the later members are built from it.
struct PointerTest : ::testing::Test {
    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::PointerInput& pointer = scene.addSystem<ck::PointerInput>();

    struct Seen {
        bool pressed, released, held;
        friend bool operator==(const Seen&, const Seen&) = default;
    };
    // Samples after the advance, so an edge has to stay readable once the frame has run and clear
    // only in the next one.
    Seen frame() {
        loop.advance(1.0f / 60);
        return {pointer.pressedThisFrame(), pointer.releasedThisFrame(), pointer.isHeld()};
    }
};

TEST_F(PointerTest, PressAndReleaseEdgesLastOneFrameEachAndHoldingSpansFrames) {
    EXPECT_EQ(frame(), (Seen{false, false, false}));
    pointer.press({10, 20});
    EXPECT_FALSE(pointer.pressedThisFrame()) << "events wait for the next frame";
    EXPECT_EQ(frame(), (Seen{true, false, true}));
    EXPECT_EQ(frame(), (Seen{false, false, true}));
    EXPECT_EQ(frame(), (Seen{false, false, true}));
    pointer.release();
    EXPECT_EQ(frame(), (Seen{false, true, false}));
    EXPECT_EQ(frame(), (Seen{false, false, false}));
}

// The end state alone can't reveal a tap shorter than a frame: the pointer is up before and after,
// yet both edges must be reported.
TEST_F(PointerTest, PressAndReleaseBeforeOneFrameAreBothSeenInIt) {
    pointer.press({5, 5});
    pointer.release();
    EXPECT_EQ(frame(), (Seen{true, true, false}));
    EXPECT_EQ(frame(), (Seen{false, false, false}));

    // Release, press again: both edges, and the pointer ends up down.
    pointer.press({5, 5});
    // Consumes the press so the pointer is already held; the release and second press below then
    // fall together into the next frame.
    frame();
    pointer.release();
    pointer.press({6, 6});
    EXPECT_EQ(frame(), (Seen{true, true, true}));
}

TEST_F(PointerTest, RepeatedPressOrStrayReleaseIsNoEdge) {
    pointer.release();
    EXPECT_EQ(frame(), (Seen{false, false, false}));
    pointer.press({1, 1});
    frame();
    // The pointer is already down, so this adds no edge, but its position still replaces {1, 1}.
    pointer.press({2, 2});
    EXPECT_EQ(frame(), (Seen{false, false, true}));
    EXPECT_EQ(pointer.position(), (ck::Vec2{2, 2}));
}

TEST_F(PointerTest, PositionIsTheLastOneGivenAndSurvivesRelease) {
    pointer.press({100, 50});
    pointer.move({120, 60});
    frame();
    EXPECT_EQ(pointer.position(), (ck::Vec2{120, 60}));
    pointer.move({130, 70});
    EXPECT_EQ(pointer.position(), (ck::Vec2{120, 60})) << "moves are latched with the frame";
    pointer.release();
    frame();
    EXPECT_EQ(pointer.position(), (ck::Vec2{130, 70}));
}

TEST_F(PointerTest, ACancelEndsTheHoldWithItsOwnEdgeAndNoRelease) {
    // The values are in the order pressed, released, cancelled, held.
    auto seen = [&] {
        loop.advance(1.0f / 60);
        return std::vector<bool>{pointer.pressedThisFrame(), pointer.releasedThisFrame(),
                                 pointer.cancelledThisFrame(), pointer.isHeld()};
    };
    pointer.press({1, 1});
    seen();
    pointer.cancel();
    EXPECT_EQ(seen(), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(seen(), (std::vector<bool>{false, false, false, false})) << "the edge lasts a frame";
    // Not held: nothing to cancel. A press and a cancel before one frame: both edges.
    pointer.cancel();
    EXPECT_EQ(seen(), (std::vector<bool>{false, false, false, false}));
    pointer.press({1, 1});
    pointer.cancel();
    EXPECT_EQ(seen(), (std::vector<bool>{true, false, true, false}));
}

// Reads the pointer in its per-frame hook and feeds an event of its own mid-frame.
class PointerReader : public ck::Cloneable<PointerReader> {
public:
    // Gets one entry per frame, taken before the reader's own press, so that press can't show up
    // in the entry of the same frame.
    std::vector<bool> pressed;
    bool pressOnFirstFrame = true;
    void onFrame() override {
        auto* p = scene().system<ck::PointerInput>();
        pressed.push_back(p->pressedThisFrame());
        if (pressOnFirstFrame) {
            pressOnFirstFrame = false;
            p->press({1, 1});
        }
    }
};

// Frame 1 records false and then presses, frame 2 sees that edge, and frame 3 sees a pointer that
// is merely held: false, true, false.
TEST_F(PointerTest, PerFrameHooksSeeTheLatchedEdgeAndMidFrameEventsWaitForTheNextFrame) {
    auto& reader = scene.createObject("reader").add<PointerReader>();
    frame();  // the reader presses during this frame
    frame();
    frame();
    EXPECT_EQ(reader.pressed, (std::vector<bool>{false, true, false}));
}

// --- camera ---

struct CameraTest : ::testing::Test {
    ck::Scene scene;
    ck::Object& camObj = scene.createObject("Main Camera");
    ck::Camera& cam = camObj.add<ck::Camera>();
    CameraTest() {
        camObj.setTag(ck::Camera::kMainTag);
        // A view from above and behind, looking down at the field, as the game's camera does.
        camObj.setPosition({2, 10, -12});
        // The view drops 10 for every 20 forward, about 27 degrees below the horizon. From height
        // 10 at z = -12, the centre ray meets the ground at (2, 0, 8).
        camObj.setRotation(ck::lookRotation(ck::Vec3{0, -10, 20}));
        // Degrees for the full vertical angle, so the top edge of the picture lies 25 degrees from
        // forward.
        cam.fieldOfView = 50;
    }
};

void expectNear(ck::Vec3 a, ck::Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Landscape, portrait, square, very wide and tiny sizes, so a mix-up of width and height or a
// fixed aspect ratio shows up.
const ck::Vec2 kScreens[] = {{1280, 720}, {720, 1280}, {100, 100}, {2560, 1080}, {3, 1}};

TEST_F(CameraTest, RayThroughScreenCentreGoesAlongForwardFromTheNearPlane) {
    for (ck::Vec2 size : kScreens) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        ck::Ray r = cam.screenPointToRay(size * 0.5f, size);
        expectNear(r.direction, camObj.forward());
        expectNear(r.origin, camObj.position() + camObj.forward() * cam.nearClip);
    }
}

TEST_F(CameraTest, EdgeRaysSpanTheVerticalFieldOfViewAndTheAspectRatio) {
    for (ck::Vec2 size : kScreens) {
        SCOPED_TRACE(testing::Message() << size.x << "x" << size.y);
        ck::Vec3 f = camObj.forward();
        // The arc cosine of a dot product is the angle only when both vectors have unit length, so
        // this also relies on normalised ray directions.
        float top = std::acos(dot(cam.screenPointToRay({size.x / 2, 0}, size).direction, f));
        EXPECT_NEAR(top * 180 / std::numbers::pi_v<float>, cam.fieldOfView / 2, 1e-2f);
        float right = std::acos(dot(cam.screenPointToRay({size.x, size.y / 2}, size).direction, f));
        // Dividing by 360 instead of 180 halves the angle while converting it to radians. At 50
        // degrees the tangent is about 0.466; at 1280x720 the right edge's tangent is then about
        // 0.829.
        float tanHalf = std::tan(cam.fieldOfView * std::numbers::pi_v<float> / 360);
        EXPECT_NEAR(std::tan(right), tanHalf * size.x / size.y, 1e-3f);
        // Screen y grows downward: the top of the screen looks above forward.
        ck::Vec3 up = ck::rotate(camObj.rotation(), {0, 1, 0});
        // The angles above have no sign and would match a flipped picture too, so the side is
        // checked separately.
        EXPECT_GT(dot(cam.screenPointToRay({size.x / 2, 0}, size).direction, up), 0);
        ck::Vec3 right3 = ck::rotate(camObj.rotation(), {1, 0, 0});
        EXPECT_GT(dot(cam.screenPointToRay({size.x, size.y / 2}, size).direction, right3), 0);
    }
}

TEST_F(CameraTest, WorldToScreenInvertsScreenPointToRay) {
    for (ck::Vec2 size : kScreens) {
        for (ck::Vec2 frac : {ck::Vec2{0.5f, 0.5f}, {0, 0}, {1, 1}, {0.1f, 0.9f}, {0.83f, 0.27f}}) {
            ck::Vec2 p{frac.x * size.x, frac.y * size.y};
            ck::Ray r = cam.screenPointToRay(p, size);
            // Every point along the ray must land on the same pixel. The ray starts on the near
            // plane, so k = 0 also checks that a point exactly there still has a screen point.
            for (float k : {0.0f, 1.0f, 7.5f, 300.0f}) {
                SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << " at (" << p.x << ","
                                                << p.y << ") k=" << k);
                auto back = cam.worldToScreen(r.at(k), size);
                ASSERT_TRUE(back.has_value());
                // Scales with the larger side: 2.56 pixels at 1280x720, but only 0.006 at 3x1.
                float tol = 2e-3f * std::max(size.x, size.y);
                EXPECT_NEAR(back->x, p.x, tol);
                EXPECT_NEAR(back->y, p.y, tol);
            }
        }
    }
}

TEST_F(CameraTest, PointsBehindOrBesideTheCameraHaveNoScreenPoint) {
    ck::Vec2 size{1280, 720};
    ck::Vec3 f = camObj.forward();
    ck::Vec3 right = ck::rotate(camObj.rotation(), {1, 0, 0});
    EXPECT_FALSE(cam.worldToScreen(camObj.position() - f * 5, size).has_value());
    // Exactly beside the camera the depth is zero, so there is nothing valid to divide by in the
    // projection.
    EXPECT_FALSE(cam.worldToScreen(camObj.position() + right * 3, size).has_value());
    EXPECT_FALSE(cam.worldToScreen(camObj.position(), size).has_value());
    // In front but far off to the side: a point outside the picture, not nullopt.
    auto off = cam.worldToScreen(camObj.position() + f + right * 10, size);
    ASSERT_TRUE(off.has_value());
    // At depth 1 the picture reaches about 0.829 to the right, so an offset of 10 lands near x =
    // 8360.
    EXPECT_GT(off->x, size.x);
}

TEST_F(CameraTest, MatricesProjectLikeWorldToScreen) {
    ck::Vec2 size{720, 1280};
    float view[16], proj[16];
    cam.viewMatrix(view);
    cam.projectionMatrix(size, proj);
    // Multiplies a column-major matrix, as OpenGL lays it out, by a column vector: row r of column
    // c is at c * 4 + r. The output must not be the input array, which is still being read while
    // rows are written.
    auto mul = [](const float m[16], const float v[4], float out[4]) {
        for (int r = 0; r < 4; ++r)
            out[r] = m[0 * 4 + r] * v[0] + m[1 * 4 + r] * v[1] + m[2 * 4 + r] * v[2] +
                     m[3 * 4 + r] * v[3];
    };
    for (ck::Vec3 w : {ck::Vec3{0, 0, 0}, {3, 1, 5}, {-4, 0, 20}}) {
        float p[4] = {w.x, w.y, w.z, 1}, eye[4], clip[4];
        mul(view, p, eye);
        mul(proj, eye, clip);
        EXPECT_LT(eye[2], 0) << "eye space looks down -z";
        auto s = cam.worldToScreen(w, size);
        ASSERT_TRUE(s.has_value());
        // The perspective divide brings the visible range to -1..1 on each axis.
        float ndcX = clip[0] / clip[3], ndcY = clip[1] / clip[3], ndcZ = clip[2] / clip[3];
        EXPECT_NEAR((ndcX + 1) / 2 * size.x, s->x, 0.05f);
        // Depth coordinates point y upward while screen y grows downward, hence the flip: 1 maps
        // to 0 and -1 to the full height.
        EXPECT_NEAR((1 - ndcY) / 2 * size.y, s->y, 0.05f);
        EXPECT_GT(ndcZ, -1);
        EXPECT_LT(ndcZ, 1);
    }
    // The near plane maps to depth -1.
    ck::Vec3 n = camObj.position() + camObj.forward() * cam.nearClip;
    float p[4] = {n.x, n.y, n.z, 1}, eye[4], clip[4];
    mul(view, p, eye);
    mul(proj, eye, clip);
    EXPECT_NEAR(clip[2] / clip[3], -1, 1e-3f);
}

TEST_F(CameraTest, MainCameraIsTheEnabledCameraOnAnActiveTaggedObject) {
    EXPECT_EQ(ck::Camera::main(scene), &cam);

    ck::Object& other = scene.createObject("Other");
    auto& untagged = other.add<ck::Camera>();
    (void)untagged;
    // Leaves an enabled camera without the tag and a tagged object whose camera is disabled;
    // neither qualifies.
    cam.setEnabled(false);
    EXPECT_EQ(ck::Camera::main(scene), nullptr) << "untagged cameras are not the main camera";

    ck::Object& holder = scene.createObject("holder");
    ck::Object& second = scene.createObject("second", &holder);
    second.setTag(ck::Camera::kMainTag);
    auto& nested = second.add<ck::Camera>();
    EXPECT_EQ(ck::Camera::main(scene), &nested);
    // Only the parent is deactivated, which must also rule out the tagged camera on its child.
    holder.deactivate();
    EXPECT_EQ(ck::Camera::main(scene), nullptr);
    cam.setEnabled(true);
    EXPECT_EQ(ck::Camera::main(scene), &cam);
}

// Both zero and negative sizes are raised to 1, which keeps ratios such as width over height
// finite.
TEST(ScreenTest, SizeNeverFallsBelowOnePixel) {
    ck::Screen s(0, -5);
    EXPECT_EQ(s.width(), 1);
    EXPECT_EQ(s.height(), 1);
    s.resize(1920, 1080);
    EXPECT_EQ(s.size(), (ck::Vec2{1920, 1080}));
}

}  // namespace

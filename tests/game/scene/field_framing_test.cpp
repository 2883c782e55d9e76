// The field framed for the screen's shape: upright and on its side the castle is whole on screen
// and the spawn box inside it, the press under a drawn ground point aims at that point (also right
// after the screen turns, before any frame), the framing changes nothing the rules see, and the
// field is drawn as one surface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/scene/game_session.h"
#include "game/scene/scene_values.h"
#include "game/weapons/aim.h"
#include "platform/core/scene.h"
#include "platform/input/camera.h"
#include "platform/input/pointer_input.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "tests/game/scene/session_player.h"

namespace {

const ck::Vec2 kShapes[] = {{540, 960}, {400, 711}, {1080, 1920}, {960, 540},
                            {412, 915}, {360, 640}, {915, 412}};

std::string name(ck::Vec2 px) {
    return std::to_string(static_cast<int>(px.x)) + "x" + std::to_string(static_cast<int>(px.y));
}

bool onScreen(ck::Vec2 p, ck::Vec2 px) {
    return p.x >= 0 && p.y >= 0 && p.x <= px.x && p.y <= px.y;
}

TEST(FieldFraming, CastleWholeAndSpawnBoxOnScreenAtEveryShape) {
    const FlowValues flow;
    const scene_values::GeneratorValues gen;
    for (const ck::Vec2 px : kShapes) {
        SCOPED_TRACE(name(px));
        GameSession s(session_test::quietSession(px));
        s.advance(1.0f / 60);
        const ck::Vec3 c = flow.castlePosition;
        const float halfWide = flow.castleSpriteSize.x / 2;
        // The skin and the crown above it.
        const float top = flow.castleSpriteSize.y + 1.8f;
        for (ck::Vec3 corner :
             {ck::Vec3{c.x - halfWide, 0, c.z}, ck::Vec3{c.x + halfWide, 0, c.z},
              ck::Vec3{c.x - halfWide, top, c.z}, ck::Vec3{c.x + halfWide, top, c.z}})
            EXPECT_TRUE(onScreen(session_test::screenPoint(s, corner), px))
                << "castle corner " << corner.x << "," << corner.y;
        for (float dx : {-0.5f, 0.5f})
            for (float dz : {-0.5f, 0.5f}) {
                const ck::Vec3 p{gen.position.x + dx * gen.size.x, 2,
                                 gen.position.z + dz * gen.size.z};
                EXPECT_TRUE(onScreen(session_test::screenPoint(s, p), px))
                    << "spawn box corner " << p.x << "," << p.z;
            }
    }
}

// Where a press at the pixel a ground point is drawn at aims, in the frame that sees the press.
std::optional<ck::Vec3> aimUnder(GameSession& s, ck::Vec3 ground) {
    const ck::Vec2 at = session_test::screenPoint(s, ground);
    s.pointerDown(at);
    s.advance(1.0f / 60);
    const auto hit = groundPointUnderPointer(s.scene(), s.camera());
    s.pointerUp();
    s.advance(1.0f / 60);
    return hit;
}

TEST(FieldFraming, APressAimsAtTheGroundDrawnUnderItUprightOnItsSideAndJustTurned) {
    const ck::Vec3 points[] = {
        {0, 0, 44}, {-3.5f, 0, 45.5f}, {3.5f, 0, 42.5f}, {0, 0, 20}, {4, 0, 6}};
    auto expectAims = [&](GameSession& s, const std::string& when) {
        for (const ck::Vec3& p : points) {
            const std::optional<ck::Vec3> hit = aimUnder(s, p);
            ASSERT_TRUE(hit.has_value()) << when;
            EXPECT_LT(ck::length(*hit - p), 0.05f) << when << " at " << p.x << "," << p.z;
        }
    };
    GameSession s(session_test::quietSession({412, 915}));
    s.advance(1.0f / 60);
    ASSERT_EQ(s.tap("Play"), "");
    s.advance(1.0f / 60);
    expectAims(s, "upright");
    const float uprightFov = s.camera()->fieldOfView;
    // Turned: the camera is framed at once, before the frame that handles the next press.
    s.setScreenSize({915, 412});
    EXPECT_LT(s.camera()->fieldOfView, uprightFov);
    expectAims(s, "on its side");
    s.setScreenSize({412, 915});
    EXPECT_EQ(s.camera()->fieldOfView, uprightFov);
    expectAims(s, "turned back");
}

TEST(FieldFraming, TheRulesPlayTheSameWhateverTheScreensShape) {
    // Nobody shoots: the walkers, the castle and the level run on the rules alone.
    auto run = [](ck::Vec2 px) {
        GameSession s(session_test::quietSession(px));
        s.advance(1.0f / 60);
        EXPECT_EQ(s.tap("Play"), "");
        std::vector<float> trace;
        for (int i = 0; i < 600; ++i) {
            s.advance(1.0f / 60);
            if (i % 60 == 0)
                for (Enemy* e : session_test::liveEnemies(s)) {
                    trace.push_back(e->object().position().x);
                    trace.push_back(e->object().position().z);
                }
        }
        return trace;
    };
    const std::vector<float> upright = run({412, 915});
    EXPECT_FALSE(upright.empty());
    EXPECT_EQ(run({915, 412}), upright);
}

TEST(FieldFraming, TheFieldIsOneDrawnSurfaceWiderThanTheGroundItsPressesFind) {
    GameSession s(session_test::quietSession({915, 412}));
    s.advance(1.0f / 60);
    const ck::Object* ground = s.scene().findByName("Ground");
    ASSERT_NE(ground, nullptr);
    std::vector<ck::MeshRenderer*> meshes;
    ground->inChildren<ck::MeshRenderer>(meshes, true);
    // A second surface under or beside the ground drew a line where the two met.
    ASSERT_EQ(meshes.size(), 1u);
    const ck::BoxCollider* hit = ground->get<ck::BoxCollider>();
    ASSERT_NE(hit, nullptr);
    const ck::MeshShapeHint& drawn = meshes[0]->mesh;
    EXPECT_EQ(&meshes[0]->object(), ground);  // the same top face as the one aimed at
    EXPECT_EQ(drawn.size.y, hit->size().y);
    EXPECT_EQ(drawn.size.z, hit->size().z);
    EXPECT_GE(drawn.size.x, hit->size().x * 6);
}

}  // namespace

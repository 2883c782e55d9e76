// Renderer data: textures, pictures, materials by property name, renderer material sharing,
// line points, bones through cloning and the particle simulation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/core/scene.h"
#include "platform/picture/paint.h"
#include "platform/picture/sprite.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sprite_display.h"
#include "platform/time/frame_loop.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(TextureTest, SizesAndPixelVectorsAreMadeConsistent) {
    ck::Texture tiny("t", 0, -3);
    EXPECT_EQ(tiny.width(), 1);
    EXPECT_EQ(tiny.height(), 1);
    ck::Texture huge("h", 1 << 30, 2);
    EXPECT_EQ(huge.width(), ck::Texture::kMaxSide);

    ck::Texture padded("p", 2, 2, {{255, 0, 0, 255}});
    ASSERT_EQ(padded.pixels().size(), 4u);
    EXPECT_EQ(padded.pixel(0, 0), (ck::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(padded.pixel(1, 1), (ck::Rgba8{}));
    EXPECT_EQ(padded.pixel(-5, -5), padded.pixel(0, 0)) << "coordinates are clamped";
}

TEST(TextureTest, APictureMadeWithItsPaintingCodeIsPaintedOnceWhenFirstRead) {
    int paints = 0;
    auto draw = [&paints](ck::paint::Painter& p) {
        ++paints;
        p.circle(8, 8, 6, {0, 1, 0, 1});
    };
    auto later = ck::paint::paintLater("later", 16, 16, draw, {0, 0, 1, 0.5f});
    EXPECT_EQ(later->width(), 16);
    EXPECT_EQ(later->name(), "later");
    EXPECT_EQ(paints, 0) << "making the picture paints nothing";

    ck::paint::Painter now(16, 16, {0, 0, 1, 0.5f});
    draw(now);
    EXPECT_EQ(later->pixels(), now.finish("now")->pixels()) << "the same pixels as painting at once";
    EXPECT_EQ(later->pixel(8, 8), (ck::Rgba8{0, 255, 0, 255}));
    EXPECT_NE(later->bytes(), nullptr);
    EXPECT_EQ(paints, 2) << "painted once for the picture, once for the comparison";

    // Code that returns the wrong number of pixels is held to the size like a pixel vector.
    ck::Texture shortRows("s", 2, 2, ck::Texture::Paint([] {
                              return std::vector<ck::Rgba8>{{1, 2, 3, 4}};
                          }));
    ASSERT_EQ(shortRows.pixels().size(), 4u);
    EXPECT_EQ(shortRows.pixel(1, 1), (ck::Rgba8{}));
}

TEST(TextureTest, ColourConversionClampsAndRejectsNaN) {
    EXPECT_EQ(ck::toRgba8({1.5f, -1, kNaN, 0.5f}), (ck::Rgba8{255, 0, 0, 128}));
    EXPECT_EQ(ck::toRgba8(ck::toColor({12, 34, 56, 78})), (ck::Rgba8{12, 34, 56, 78}));
}

TEST(PaintTest, ShapesCoverTheirInsideWithSoftEdges) {
    ck::paint::Painter p(32, 32);
    p.circle(16, 16, 10.5f, {1, 0, 0, 1});
    EXPECT_EQ(p.pixel(16, 16), (ck::Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(p.pixel(0, 0).a, 0);
    // A pixel straddling the rim is partly covered.
    std::uint8_t edge = p.pixel(26, 16).a;
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);

    p.rect(0, 0, 8, 8, {0, 0, 1, 0.5f});
    ck::Rgba8 over = p.pixel(2, 2);
    EXPECT_EQ(over.b, 255);
    EXPECT_EQ(over.a, 128);
    auto tex = p.finish("disc");
    EXPECT_EQ(tex->name(), "disc");
    EXPECT_EQ(tex->pixel(16, 16), (ck::Rgba8{255, 0, 0, 255}));
}

TEST(PaintTest, BeamFramesDifferAndCycle) {
    auto f0 = ck::paint::beamFrame("b", 64, 16, 0, 3, {1, 0, 0, 1});
    auto f1 = ck::paint::beamFrame("b", 64, 16, 1, 3, {1, 0, 0, 1});
    auto f3 = ck::paint::beamFrame("b", 64, 16, 3, 3, {1, 0, 0, 1});
    EXPECT_NE(f0->pixels(), f1->pixels());
    EXPECT_EQ(f0->pixels(), f3->pixels());
}

TEST(PaintTest, CastleStylesAndIconsArePictures) {
    auto c0 = ck::paint::castle("c0", 64, 48, {1, 0, 0, 1}, 0);
    auto c2 = ck::paint::castle("c2", 64, 48, {1, 0, 0, 1}, 2);
    EXPECT_NE(c0->pixels(), c2->pixels());
    EXPECT_EQ(c0->pixel(32, 47).a, 255) << "the wall stands on the bottom edge";
    EXPECT_EQ(c0->pixel(0, 0).a, 0) << "the sky is transparent";
    auto coin = ck::paint::icon(ck::paint::Icon::Coin, 32);
    EXPECT_EQ(coin->name(), "icon:coin");
    EXPECT_EQ(coin->pixel(16, 16).a, 255);
    EXPECT_EQ(ck::Sprite(coin).name, "icon:coin");
}

TEST(MaterialTest, TexturesAreFoundByPropertyName) {
    auto a = ck::paint::solid("a", {1, 0, 0, 1});
    auto b = ck::paint::solid("b", {0, 1, 0, 1});
    ck::Material m("beam");
    EXPECT_EQ(m.texture("_MainTex"), nullptr);
    m.setTexture("_MainTex", a);
    m.setTexture("_Mask", b);
    EXPECT_EQ(m.mainTexture(), a);
    EXPECT_EQ(m.texture("_Mask"), b);
    m.setTexture("_MainTex", b);
    EXPECT_EQ(m.texture("_MainTex"), b);
    EXPECT_EQ(m.textures().size(), 2u);
    m.setTexture("_Mask", nullptr);
    EXPECT_FALSE(m.hasTexture("_Mask"));
    EXPECT_EQ(m.textures().size(), 1u);
}

TEST(RendererTest, MaterialsAreSharedUntilARendererTakesItsOwnCopy) {
    ck::Scene scene;
    auto shared = std::make_shared<ck::Material>("skin", ck::Color{1, 0, 0, 1});
    ck::Object& tmpl = scene.createObject("enemy", nullptr, false);
    auto& r = tmpl.add<ck::SkinnedMeshRenderer>(ck::MeshShapeHint{ck::MeshShape::Capsule}, shared);
    ck::Object& copy = scene.clone(tmpl);
    auto& rc = *copy.get<ck::SkinnedMeshRenderer>();
    EXPECT_EQ(rc.material(), shared) << "a clone starts with its template's material";
    EXPECT_FALSE(rc.hasOwnMaterial());

    ck::Material& own = rc.ownMaterial();
    own.color = {0, 0, 1, 1};
    EXPECT_EQ(&rc.ownMaterial(), &own) << "the copy is made once";
    EXPECT_EQ(shared->color, (ck::Color{1, 0, 0, 1}));
    EXPECT_EQ(r.material(), shared);

    auto die = std::make_shared<ck::Material>("die");
    rc.setMaterial(die);
    EXPECT_EQ(rc.material(), die);
    EXPECT_FALSE(rc.hasOwnMaterial());
    EXPECT_EQ(rc.mesh.shape, ck::MeshShape::Capsule);
}

TEST(RendererTest, BonesOfAClonedFigurePointIntoTheClone) {
    ck::Scene scene;
    ck::Object& tmpl = scene.createObject("figure", nullptr, false);
    ck::Object& arm = scene.createObject("arm", &tmpl);
    auto& r = tmpl.add<ck::SkinnedMeshRenderer>();
    r.bones.push_back({arm.ref(), {ck::MeshShape::Capsule, {0.2f, 0.8f, 0.2f}, {}}});
    ck::Object& copy = scene.clone(tmpl);
    auto& rc = *copy.get<ck::SkinnedMeshRenderer>();
    ASSERT_EQ(rc.bones.size(), 1u);
    EXPECT_EQ(rc.bones[0].object.get(), &copy.child(0));
}

TEST(LineRendererTest, LocalPointsFollowTheObject) {
    ck::Scene scene;
    ck::Object& o = scene.createObject("laser");
    o.setLocalPosition({1, 2, 3});
    auto& line = o.add<ck::LineRenderer>();
    line.setPoint(0, {0, 0, 0});
    line.setPoint(1, {0, 0, 10});
    EXPECT_EQ(line.worldPoint(1), (ck::Vec3{0, 0, 10}));
    line.worldSpace = false;
    EXPECT_EQ(line.worldPoint(0), (ck::Vec3{1, 2, 3}));
    EXPECT_EQ(line.worldPoint(1), (ck::Vec3{1, 2, 13}));
}

struct ParticleTest : ::testing::Test {
    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::Object& obj = scene.createObject("flame", nullptr, false);
    ck::ParticleEffect& fx = obj.add<ck::ParticleEffect>();
    ParticleTest() {
        // Binary fractions throughout, so every count below is exact.
        fx.emissionRateOverTime = 8;
        fx.startLifetime = 1;
        fx.startSpeed = 4;
        fx.coneAngle = 0;
    }
    void run(float seconds, float dt = 1.0f / 16) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) loop.advance(dt);
    }
};

TEST_F(ParticleTest, PlaysOnActivationEmitsAtItsRateAndParticlesExpire) {
    EXPECT_FALSE(fx.isPlaying());
    obj.activate();
    EXPECT_TRUE(fx.isPlaying());
    run(0.5f);
    EXPECT_EQ(fx.particles().size(), 4u);
    run(2.0f);
    // Steady state: lifetime × rate particles alive.
    EXPECT_EQ(fx.particles().size(), 8u);
    for (auto& p : fx.particles()) {
        EXPECT_LT(p.age, p.lifetime);
        EXPECT_NEAR(p.velocity.z, 4, 1e-4f) << "a zero cone emits straight forward";
    }
}

TEST_F(ParticleTest, GravityPullsParticlesDown) {
    fx.gravityModifier = 1;
    fx.startLifetime = 2;
    obj.activate();
    run(1.0f);
    ASSERT_FALSE(fx.particles().empty());
    const ck::Particle& oldest = fx.particles().front();
    EXPECT_LT(oldest.velocity.y, -8);
    EXPECT_LT(oldest.position.y, -3);
}

TEST_F(ParticleTest, StopEndsEmissionAndDeactivationClears) {
    obj.activate();
    run(0.3f);
    fx.stop();
    EXPECT_FALSE(fx.isPlaying());
    std::size_t alive = fx.particles().size();
    run(0.1f);
    EXPECT_LE(fx.particles().size(), alive) << "no new particles after stop";
    fx.play();
    run(0.2f);
    obj.deactivate();
    EXPECT_TRUE(fx.particles().empty());
    EXPECT_FALSE(fx.isPlaying());
}

TEST_F(ParticleTest, AnEffectThatDoesNotLoopStopsByItself) {
    fx.looping = false;
    fx.duration = 0.25f;
    obj.activate();
    run(0.5f);
    EXPECT_EQ(fx.particles().size(), 2u);
    EXPECT_TRUE(fx.isPlaying()) << "its particles are still out";
    run(1.0f);
    EXPECT_TRUE(fx.particles().empty());
    EXPECT_FALSE(fx.isPlaying());
}

// Where nothing draws, effects make no particles but play and stop on the same frames as drawn
// ones: a one-shot effect until its last particle would have died.
TEST(ParticleUndrawnTest, NoParticlesAndPlayingAsWhenDrawn) {
    struct Case {
        bool looping;
        float duration, lifetime;
    };
    for (Case c : {Case{false, 0.25f, 1}, {false, 0.5f, 0.25f}, {true, 5, 1}}) {
        ck::Scene drawn, undrawn;
        undrawn.addSystem<ck::ParticlesUndrawn>();
        ck::FrameLoop drawnLoop{drawn}, undrawnLoop{undrawn};
        std::vector<ck::ParticleEffect*> fx;
        for (ck::Scene* s : {&drawn, &undrawn}) {
            ck::Object& o = s->createObject("flame", nullptr, false);
            auto& e = o.add<ck::ParticleEffect>();
            e.emissionRateOverTime = 8;
            e.looping = c.looping;
            e.duration = c.duration;
            e.startLifetime = c.lifetime;
            o.activate();
            fx.push_back(&e);
        }
        int playingFrames = 0;
        for (int frame = 0; frame < 48; ++frame) {
            drawnLoop.advance(1.0f / 16);
            undrawnLoop.advance(1.0f / 16);
            EXPECT_TRUE(fx[1]->particles().empty());
            EXPECT_EQ(fx[1]->isPlaying(), fx[0]->isPlaying()) << "frame " << frame;
            playingFrames += fx[1]->isPlaying() ? 1 : 0;
        }
        EXPECT_GT(playingFrames, 0);
        if (c.looping) {
            EXPECT_FALSE(fx[0]->particles().empty()) << "the drawn one has particles";
        }
    }
}

// An undrawn effect that stopped takes no part in the frames; played again (by code, or by a
// new activation) it plays and stops on the same frames as a drawn one once more.
TEST(ParticleUndrawnTest, PlayedAgainAfterItsEndItStopsAgainAsWhenDrawn) {
    for (bool looping : {false, true}) {
        SCOPED_TRACE(looping ? "looping" : "one-shot");
        ck::Scene drawn, undrawn;
        undrawn.addSystem<ck::ParticlesUndrawn>();
        ck::FrameLoop drawnLoop{drawn}, undrawnLoop{undrawn};
        std::vector<ck::ParticleEffect*> fx;
        std::vector<ck::Object*> objects;
        for (ck::Scene* s : {&drawn, &undrawn}) {
            ck::Object& o = s->createObject("spark", nullptr, false);
            auto& e = o.add<ck::ParticleEffect>();
            e.emissionRateOverTime = 8;
            e.looping = looping;
            e.duration = 0.25f;
            e.startLifetime = 0.5f;
            o.activate();
            fx.push_back(&e);
            objects.push_back(&o);
        }
        int switches = 0;
        bool was = true;
        for (int frame = 0; frame < 120; ++frame) {
            // Played again by code, stopped, and switched off and on again, at odd moments.
            if (frame == 30 || frame == 61)
                for (auto* e : fx) e->play();
            if (frame == 50 || frame == 90)
                for (auto* e : fx) e->stop();
            if (frame == 95)
                for (auto* o : objects) o->deactivate();
            if (frame == 97)
                for (auto* o : objects) o->activate();
            drawnLoop.advance(1.0f / 16);
            undrawnLoop.advance(1.0f / 16);
            EXPECT_EQ(fx[1]->isPlaying(), fx[0]->isPlaying()) << "frame " << frame;
            if (fx[1]->isPlaying() != was) ++switches;
            was = fx[1]->isPlaying();
        }
        EXPECT_GE(switches, looping ? 4 : 6) << "it stopped and started again";
    }
}

TEST_F(ParticleTest, UnusableSettingsEmitNothingRatherThanMisbehave) {
    struct Case {
        float rate, lifetime;
    };
    for (Case c : {Case{kNaN, 1}, {-5, 1}, {10, kNaN}, {10, -1}}) {
        fx.emissionRateOverTime = c.rate;
        fx.startLifetime = c.lifetime;
        fx.play();
        fx.simulate(1);
        EXPECT_TRUE(fx.particles().empty()) << c.rate << " " << c.lifetime;
    }
    fx.emissionRateOverTime = 1e30f;
    fx.startLifetime = 1;
    fx.maxParticles = 50;
    fx.simulate(1);
    EXPECT_EQ(fx.particles().size(), 50u);
}

TEST(SpriteDisplayTest, HoldsASpriteThatComparesByPictureAndName) {
    auto tex = ck::paint::castle("castle", 32, 24, {1, 0, 0, 1});
    ck::SpriteDisplay d(ck::Sprite(tex), {3, 2});
    EXPECT_EQ(d.sprite, ck::Sprite(tex));
    EXPECT_NE(d.sprite, ck::Sprite(tex, "other"));
    EXPECT_FALSE(ck::Sprite());
}

}  // namespace

// The demo scene of the renderer's tests and benchmark: ground, a camera tagged "MainCamera", a
// castle sprite with its crown, walkers (one drawn per limb), a boss with a world-space health
// bar, a beam, a flame, and a screen canvas with a coin label, a button, a half-filled bar and a
// slider. Header-only so that bench/ can build the same scene.
#pragma once

#include <memory>
#include <string>

#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/device/vibration.h"
#include "platform/input/camera.h"
#include "platform/input/pointer_input.h"
#include "platform/input/screen.h"
#include "platform/picture/paint.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sprite_display.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_rect.h"

namespace ck_demo {

// Fills a scene the caller supplies with systems and objects, and hands back pointers to the parts
// a test changes or measures. Systems go in first, then the 3D world, then the screen UI; parents
// are created before their children because createObject takes the parent. Colours that tests
// search for in the pixels are shared constants, so drawing and checking use the same values. The
// pointers own nothing, so the scene has to outlive them. Building does not advance time: the
// caller runs frames to get flame particles.
constexpr int kWidth = 960, kHeight = 540;
inline const ck::Color kCastleRed{0.86f, 0.16f, 0.14f, 1};
inline const ck::Color kBarGreen{0.1f, 0.9f, 0.2f, 1};
inline const ck::Color kPanel{0.08f, 0.08f, 0.12f, 1};
inline const ck::Color kFillOrange{1.0f, 0.55f, 0.0f, 1};

// Each call makes a new material, so two walkers of one colour still hold separate ones. Lit and
// opaque are the defaults; the beam overrides both.
inline ck::MaterialPtr material(const char* name, ck::Color c, bool lit = true,
                                ck::BlendMode blend = ck::BlendMode::Opaque) {
    auto m = std::make_shared<ck::Material>(name, c, blend);
    m->lit = lit;
    return m;
}

// The parts of the demo scene the tests look at.
struct Demo {
    // Null until buildDemo fills them in.
    ck::Camera* camera = nullptr;
    ck::Object* castle = nullptr;
    ck::Object* boss = nullptr;
    // Points at the canvas object above the boss, not at its "HealthBar" child; its position is
    // where the test looks for green.
    ck::Object* healthBar = nullptr;
    ck::Object* coinPanel = nullptr;
    ck::TextLabel* coins = nullptr;
    ck::Button* play = nullptr;
    ck::Image* playImage = nullptr;
    ck::Image* fill = nullptr;
    ck::ParticleEffect* flame = nullptr;
};

// Ground, camera, castle with crown, walkers (one with limbs), a boss with a world health bar,
// a beam, a flame, and a screen canvas with a coin label, a button, a half-filled bar and a slider.
inline Demo buildDemo(ck::Scene& scene) {
    Demo d;
    // Echo is off, but tests still read the stored lines, for example to count the missing-font
    // message.
    scene.addSystem<ck::Log>().setEcho(false);
    scene.addSystem<ck::Screen>(kWidth, kHeight);
    scene.addSystem<ck::PointerInput>();
    scene.addSystem<ck::UiInput>(scene, ck::Vec2{kWidth, kHeight});
    scene.addSystem<ck::Vibration>();

    ck::Object& cam = scene.createObject("Main Camera");
    cam.setTag(ck::Camera::kMainTag);
    cam.setLocalPosition({0, 9, -16});
    // Reads the position back, so it must follow setLocalPosition. The direction is {0, 1.5, 8} -
    // {0, 9, -16} = {0, -7.5, 24}: forward and down onto the field.
    cam.setLocalRotation(ck::lookRotation(ck::Vec3{0, 1.5f, 8} - cam.localPosition()));
    d.camera = &cam.add<ck::Camera>();

    ck::Object& ground = scene.createObject("Ground");
    // The box is 1 high, so a centre at -0.5 puts its top at y = 0, the height the walkers stand
    // on.
    ground.setLocalPosition({0, -0.5f, 10});
    ground.add<ck::MeshRenderer>(ck::MeshShapeHint{ck::MeshShape::Box, {40, 1, 60}, {}},
                                 material("Ground", {0.35f, 0.55f, 0.3f, 1}));

    ck::Object& castle = scene.createObject("Castle");
    castle.setLocalPosition({0, 2.5f, -4});
    castle.add<ck::SpriteDisplay>(
        ck::Sprite(ck::paint::castle("CastleRed", 256, 192, kCastleRed, 0)), ck::Vec2{8, 6});
    ck::Object& crown = scene.createObject("Crown", &castle);
    // Local to the castle, so it moves along with it. The small negative z brings the crown nearer
    // the camera, which stands at z = -16.
    crown.setLocalPosition({0, 3.4f, -0.05f});
    auto& crownSprite = crown.add<ck::SpriteDisplay>(
        ck::Sprite(ck::paint::crown("Crown", 64, {1, 0.8f, 0.1f, 1})), ck::Vec2{1.6f, 1.6f});
    crownSprite.sortingOrder = 1;
    d.castle = &castle;

    for (int i = 0; i < 4; ++i) {
        ck::Object& e = scene.createObject("Walker" + std::to_string(i));
        // Gives x = -6, -2, 2, 6 and z = 12, 14, 12, 14. The shadow test relies on Walker0 being
        // at (-6, 0, 12), with bare ground beside it.
        e.setLocalPosition({-6.0f + 4.0f * static_cast<float>(i), 0,
                            12.0f + 2.0f * static_cast<float>(i % 2)});
        // A height of 2 centred at y = 1 puts the foot on the ground at the object's own position.
        e.add<ck::SkinnedMeshRenderer>(
            ck::MeshShapeHint{ck::MeshShape::Capsule, {0.8f, 2, 0.8f}, {0, 1, 0}},
            material("Walker",
                     i % 2 ? ck::Color{0.2f, 0.35f, 0.95f, 1} : ck::Color{0.9f, 0.2f, 0.2f, 1}));
    }
    // A figure with limbs: drawn per bone.
    ck::Object& figure = scene.createObject("Figure");
    figure.setLocalPosition({5, 0, 8});
    auto& skinned = figure.add<ck::SkinnedMeshRenderer>(
        ck::MeshShapeHint{ck::MeshShape::Capsule, {0.8f, 2, 0.8f}, {}},
        material("Figure", {0.9f, 0.2f, 0.2f, 1}));
    // With boxes 0.9 high, the lower pair spans y 0.05 to 0.95 and the upper one 1.05 to 1.95, so
    // none overlap.
    const ck::Vec3 limbs[3] = {{0, 1.5f, 0}, {-0.25f, 0.5f, 0}, {0.25f, 0.5f, 0}};
    for (const ck::Vec3& at : limbs) {
        ck::Object& limb = scene.createObject("Limb", &figure);
        limb.setLocalPosition(at);
        // Once it has bones the figure counts as three mesh draws, one per limb, with none for its
        // own capsule. The total of nine that a test expects depends on this.
        skinned.bones.push_back(
            {limb.ref(), ck::MeshShapeHint{ck::MeshShape::Box, {0.4f, 0.9f, 0.4f}, {}}});
    }

    ck::Object& boss = scene.createObject("Boss");
    boss.setLocalPosition({0, 0, 20});
    boss.setLocalRotation(ck::yawTowards({0, 0, -1}));  // faces the castle, away from the camera
    boss.setLocalScale({1.5f, 1.5f, 1.5f});
    boss.add<ck::SkinnedMeshRenderer>(
        ck::MeshShapeHint{ck::MeshShape::Capsule, {1, 2.4f, 1}, {0, 1.2f, 0}},
        material("Boss", {0.5f, 0.1f, 0.6f, 1}));
    ck::Object& barCanvas = scene.createObject("HealthBarCanvas", &boss);
    // In the boss's local space, where the capsule reaches from 0 to 2.4, so 3 clears its head.
    barCanvas.setLocalPosition({0, 3, 0});
    auto& world = barCanvas.add<ck::Canvas>(ck::CanvasMode::World);
    world.referenceResolution = {400, 60};
    // 400 x 60 canvas units at 0.006 make a bar 2.4 x 0.36 units in size, before the boss's scale.
    world.worldUnitsPerUnit = 0.006f;
    ck::Object& bar = scene.createObject("HealthBar", &barCanvas);
    bar.add<ck::UiRect>().stretch();
    bar.add<ck::Image>(ck::Sprite(ck::paint::solid("BarFill", kBarGreen)));
    d.boss = &boss;
    d.healthBar = &barCanvas;

    ck::Object& beam = scene.createObject("Beam");
    auto& line =
        beam.add<ck::LineRenderer>(material("Beam", {1, 1, 1, 1}, false, ck::BlendMode::Additive));
    // The material's own colour is white, so the beam's blue comes from this texture.
    line.ownMaterial().setTexture(
        ck::Material::kMainTexture,
        ck::paint::beamFrame("BeamFrame", 64, 16, 0, 4, {0.3f, 0.9f, 1, 1}));
    line.setPoint(0, {3, 1, -2});
    line.setPoint(1, {6, 0, 14});
    line.width = 0.4f;

    ck::Object& flame = scene.createObject("Flame");
    flame.setLocalPosition({-5, 0.5f, 4});
    flame.setLocalRotation(ck::lookRotation({0, 1, 0.3f}));
    d.flame = &flame.add<ck::ParticleEffect>();
    d.flame->startSpeed = 3;
    // At 60 a second, the 20 frames of 1/60 s that the test fixture runs emit about 20 particles.
    d.flame->emissionRateOverTime = 60;

    ck::Object& ui = scene.createObject("Canvas");
    ui.add<ck::Canvas>();
    ck::Object& panel = scene.createObject("CoinPanel", &ui);
    panel.add<ck::UiRect>(ck::Vec2{0, 0}, ck::Vec2{40, 40}, ck::Vec2{520, 150}, ck::Vec2{0, 0});
    // Painted white and tinted with kPanel, so the dark pixels a test counts have exactly that
    // colour.
    panel.add<ck::Image>(
        ck::Sprite(ck::paint::roundedRect("Panel", 64, 64, 16, {1, 1, 1, 1}), "Panel", 16), kPanel);
    // Keep this a direct child of the panel: tests find the panel's rectangle through the label's
    // parent.
    ck::Object& label = scene.createObject("coinTXT", &panel);
    label.add<ck::UiRect>().stretch(20, 10, 20, 10);
    d.coins = &label.add<ck::TextLabel>("Coins 1234", 90, ck::Color{1, 1, 1, 1});
    d.coinPanel = &panel;

    ck::Object& play = scene.createObject("Play", &ui);
    play.add<ck::UiRect>(ck::Vec2{1, 1}, ck::Vec2{-60, -60}, ck::Vec2{500, 180}, ck::Vec2{1, 1});
    // The button's tint multiplies this image's colour. On a white picture the result is simply
    // colour times tint, which is how the test works out the normal and held looks.
    d.playImage = &play.add<ck::Image>(ck::Sprite(ck::paint::solid("PlayBack", {1, 1, 1, 1})),
                                       ck::Color{0.2f, 0.7f, 0.3f, 1});
    d.play = &play.add<ck::Button>();
    ck::Object& playText = scene.createObject("PlayText", &play);
    playText.add<ck::UiRect>().stretch();
    playText.add<ck::TextLabel>("Play", 80, ck::Color{1, 1, 1, 1}).bold = true;

    ck::Object& fill = scene.createObject("Fill", &ui);
    // Shares its corner with the slider below: this one takes 40 to 120 from the edge and the
    // slider 160 to 200, leaving a gap of 40.
    fill.add<ck::UiRect>(ck::Vec2{1, 0}, ck::Vec2{-40, 40}, ck::Vec2{600, 80}, ck::Vec2{1, 0});
    d.fill =
        &fill.add<ck::Image>(ck::Sprite(ck::paint::solid("FillBar", {1, 1, 1, 1})), kFillOrange);
    d.fill->setFillAmount(0.5f);

    ck::Object& slider = scene.createObject("Slider", &ui);
    slider.add<ck::UiRect>(ck::Vec2{1, 0}, ck::Vec2{-40, 160}, ck::Vec2{600, 40}, ck::Vec2{1, 0});
    slider.add<ck::Slider>(0, 1, 0.3f);
    return d;
}

}  // namespace ck_demo

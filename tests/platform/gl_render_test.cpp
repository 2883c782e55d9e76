// The window and the OpenGL renderer on a real display (Xvfb with Mesa's software renderer in CI):
// a small demo scene is drawn and its pixels read back. Every test skips when there is no display.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./build/default/ck_platform_tests --gtest_filter='Gl*'
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/device/vibration.h"
#include "platform/input/camera.h"
#include "platform/input/pointer_input.h"
#include "platform/input/screen.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/paint.h"
#include "platform/render/particle_effect.h"
#include "platform/render/sprite_display.h"
#include "platform/time/frame_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_rect.h"
#include "platform/window/sdl/window.h"

namespace {

// A demo scene is built afresh for each test, drawn through one window and renderer shared by the
// suite, and read back as pixels. The tests find where to look by projecting world points through
// the camera or by asking the UI for an object's rectangle, then count pixels close to an expected
// colour. Many change one property between two draws and compare the pictures. Others check the
// renderer's counters or send pointer events through the window. The positions, sizes and colours
// in the demo are therefore part of what the tests expect.
constexpr int kWidth = 960, kHeight = 540;
const ck::Color kCastleRed{0.86f, 0.16f, 0.14f, 1};
const ck::Color kBarGreen{0.1f, 0.9f, 0.2f, 1};
const ck::Color kPanel{0.08f, 0.08f, 0.12f, 1};
const ck::Color kFillOrange{1.0f, 0.55f, 0.0f, 1};

// Materials are lit and opaque unless the caller says otherwise; the beam is the one that asks for
// unlit and additive.
ck::MaterialPtr material(const char* name, ck::Color c, bool lit = true,
                         ck::BlendMode blend = ck::BlendMode::Opaque) {
    auto m = std::make_shared<ck::Material>(name, c, blend);
    m->lit = lit;
    return m;
}

// The parts of the demo scene the tests look at.
struct Demo {
    // These are plain pointers into the scene, which owns the objects, so a Demo must not be used
    // after its scene is gone.
    ck::Camera* camera = nullptr;
    ck::Object* castle = nullptr;
    ck::Object* boss = nullptr;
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
Demo buildDemo(ck::Scene& scene) {
    Demo d;
    // The systems are added before the objects, and tests later look them up by type. The log's
    // echo is off, but its lines can still be read, as the missing-font test does.
    scene.addSystem<ck::Log>().setEcho(false);
    scene.addSystem<ck::Screen>(kWidth, kHeight);
    scene.addSystem<ck::PointerInput>();
    // This size is only the starting value; pumpEvents replaces it with the window's drawable
    // size.
    scene.addSystem<ck::UiInput>(scene, ck::Vec2{kWidth, kHeight});
    scene.addSystem<ck::Vibration>();

    ck::Object& cam = scene.createObject("Main Camera");
    cam.setTag(ck::Camera::kMainTag);
    cam.localPosition = {0, 9, -16};
    // The rotation takes a direction, so the camera's position is subtracted from the point to
    // look at: (0, 1.5, 8) - (0, 9, -16) = (0, -7.5, 24), forwards and down.
    cam.localRotation = ck::lookRotation(ck::Vec3{0, 1.5f, 8} - cam.localPosition);
    d.camera = &cam.add<ck::Camera>();

    ck::Object& ground = scene.createObject("Ground");
    // The box is 1 high, so a centre at -0.5 puts its top at y = 0, where the figures stand.
    ground.localPosition = {0, -0.5f, 10};
    ground.add<ck::MeshRenderer>(ck::MeshShapeHint{ck::MeshShape::Box, {40, 1, 60}, {}},
                                 material("Ground", {0.35f, 0.55f, 0.3f, 1}));

    ck::Object& castle = scene.createObject("Castle");
    castle.localPosition = {0, 2.5f, -4};
    castle.add<ck::SpriteDisplay>(
        ck::Sprite(ck::paint::castle("CastleRed", 256, 192, kCastleRed, 0)), ck::Vec2{8, 6});
    ck::Object& crown = scene.createObject("Crown", &castle);
    // The crown is a child of the castle, so this offset is relative to it. The small negative z
    // brings it towards the camera, and the sorting order below also ranks it above the castle's
    // 0.
    crown.localPosition = {0, 3.4f, -0.05f};
    auto& crownSprite = crown.add<ck::SpriteDisplay>(
        ck::Sprite(ck::paint::crown("Crown", 64, {1, 0.8f, 0.1f, 1})), ck::Vec2{1.6f, 1.6f});
    crownSprite.sortingOrder = 1;
    d.castle = &castle;

    for (int i = 0; i < 4; ++i) {
        ck::Object& e = scene.createObject("Walker" + std::to_string(i));
        // This gives x = -6, -2, 2, 6 and z = 12, 14, 12, 14. The shadow test relies on Walker0
        // standing at (-6, 0, 12).
        e.localPosition = {-6.0f + 4.0f * static_cast<float>(i), 0,
                           12.0f + 2.0f * static_cast<float>(i % 2)};
        // The capsule is 2 high and its centre is raised by 1, so the feet are at the object's
        // origin on the ground.
        e.add<ck::SkinnedMeshRenderer>(
            ck::MeshShapeHint{ck::MeshShape::Capsule, {0.8f, 2, 0.8f}, {0, 1, 0}},
            material("Walker",
                     i % 2 ? ck::Color{0.2f, 0.35f, 0.95f, 1} : ck::Color{0.9f, 0.2f, 0.2f, 1}));
    }
    // A figure with limbs: drawn per bone.
    ck::Object& figure = scene.createObject("Figure");
    figure.localPosition = {5, 0, 8};
    auto& skinned = figure.add<ck::SkinnedMeshRenderer>(
        ck::MeshShapeHint{ck::MeshShape::Capsule, {0.8f, 2, 0.8f}, {}},
        material("Figure", {0.9f, 0.2f, 0.2f, 1}));
    const ck::Vec3 limbs[3] = {{0, 1.5f, 0}, {-0.25f, 0.5f, 0}, {0.25f, 0.5f, 0}};
    for (const ck::Vec3& at : limbs) {
        ck::Object& limb = scene.createObject("Limb", &figure);
        limb.localPosition = at;
        // Once bones are listed, the boxes on them are drawn in place of the figure's capsule,
        // which is why the mesh count expects three draws for this figure.
        skinned.bones.push_back(
            {limb.ref(), ck::MeshShapeHint{ck::MeshShape::Box, {0.4f, 0.9f, 0.4f}, {}}});
    }

    ck::Object& boss = scene.createObject("Boss");
    boss.localPosition = {0, 0, 20};
    boss.localRotation = ck::yawTowards({0, 0, -1});  // faces the castle, away from the camera
    boss.localScale = {1.5f, 1.5f, 1.5f};
    boss.add<ck::SkinnedMeshRenderer>(
        ck::MeshShapeHint{ck::MeshShape::Capsule, {1, 2.4f, 1}, {0, 1.2f, 0}},
        material("Boss", {0.5f, 0.1f, 0.6f, 1}));
    ck::Object& barCanvas = scene.createObject("HealthBarCanvas", &boss);
    // The canvas is a child of the boss, so it follows its place and disappears when the boss is
    // deactivated.
    barCanvas.localPosition = {0, 3, 0};
    auto& world = barCanvas.add<ck::Canvas>(ck::CanvasMode::World);
    world.referenceResolution = {400, 60};
    // 400 by 60 canvas units at 0.006 make a bar of 2.4 by 0.36 world units, before any scale from
    // the boss.
    world.worldUnitsPerUnit = 0.006f;
    ck::Object& bar = scene.createObject("HealthBar", &barCanvas);
    bar.add<ck::UiRect>().stretch();
    bar.add<ck::Image>(ck::Sprite(ck::paint::solid("BarFill", kBarGreen)));
    d.boss = &boss;
    d.healthBar = &barCanvas;

    ck::Object& beam = scene.createObject("Beam");
    // An unlit additive material adds the beam's own colour to what lies behind it, whatever the
    // light.
    auto& line =
        beam.add<ck::LineRenderer>(material("Beam", {1, 1, 1, 1}, false, ck::BlendMode::Additive));
    line.ownMaterial().setTexture(
        ck::Material::kMainTexture,
        ck::paint::beamFrame("BeamFrame", 64, 16, 0, 4, {0.3f, 0.9f, 1, 1}));
    line.setPoint(0, {3, 1, -2});
    line.setPoint(1, {6, 0, 14});
    line.width = 0.4f;

    ck::Object& flame = scene.createObject("Flame");
    flame.localPosition = {-5, 0.5f, 4};
    // This turns the flame's forward axis almost straight up, leaning a little towards +z.
    flame.localRotation = ck::lookRotation({0, 1, 0.3f});
    d.flame = &flame.add<ck::ParticleEffect>();
    d.flame->startSpeed = 3;
    // At 60 a second, the 20 steps of 1/60 s in SetUp emit about 20 particles, enough for the
    // particle check to find some.
    d.flame->emissionRateOverTime = 60;

    ck::Object& ui = scene.createObject("Canvas");
    ui.add<ck::Canvas>();
    ck::Object& panel = scene.createObject("CoinPanel", &ui);
    // Anchor and pivot name the same corner, so the positive offset moves the panel inwards. The
    // rectangles at corner 1 need negative offsets for the same effect.
    panel.add<ck::UiRect>(ck::Vec2{0, 0}, ck::Vec2{40, 40}, ck::Vec2{520, 150}, ck::Vec2{0, 0});
    // The picture is painted white so that the image's colour, kPanel, alone decides what is seen.
    // The pixel checks compare against that colour.
    panel.add<ck::Image>(
        ck::Sprite(ck::paint::roundedRect("Panel", 64, 64, 16, {1, 1, 1, 1}), "Panel", 16), kPanel);
    ck::Object& label = scene.createObject("coinTXT", &panel);
    label.add<ck::UiRect>().stretch(20, 10, 20, 10);
    d.coins = &label.add<ck::TextLabel>("Coins 1234", 90, ck::Color{1, 1, 1, 1});
    d.coinPanel = &panel;

    ck::Object& play = scene.createObject("Play", &ui);
    play.add<ck::UiRect>(ck::Vec2{1, 1}, ck::Vec2{-60, -60}, ck::Vec2{500, 180}, ck::Vec2{1, 1});
    // White here too: the button test works out the expected look as this image colour times the
    // button's tint.
    d.playImage = &play.add<ck::Image>(ck::Sprite(ck::paint::solid("PlayBack", {1, 1, 1, 1})),
                                       ck::Color{0.2f, 0.7f, 0.3f, 1});
    d.play = &play.add<ck::Button>();
    ck::Object& playText = scene.createObject("PlayText", &play);
    playText.add<ck::UiRect>().stretch();
    playText.add<ck::TextLabel>("Play", 80, ck::Color{1, 1, 1, 1}).bold = true;

    ck::Object& fill = scene.createObject("Fill", &ui);
    fill.add<ck::UiRect>(ck::Vec2{1, 0}, ck::Vec2{-40, 40}, ck::Vec2{600, 80}, ck::Vec2{1, 0});
    d.fill =
        &fill.add<ck::Image>(ck::Sprite(ck::paint::solid("FillBar", {1, 1, 1, 1})), kFillOrange);
    d.fill->setFillAmount(0.5f);

    ck::Object& slider = scene.createObject("Slider", &ui);
    slider.add<ck::UiRect>(ck::Vec2{1, 0}, ck::Vec2{-40, 160}, ck::Vec2{600, 40}, ck::Vec2{1, 0});
    slider.add<ck::Slider>(0, 1, 0.3f);
    return d;
}

// One frame of pixels, stored row by row with w pixels in each row, so px holds w * h entries.
struct Picture {
    std::vector<ck::Rgba8> px;
    int w = 0, h = 0;
    // Coordinates outside the picture are moved to its nearest edge, so a rectangle that hangs
    // over the border reads edge pixels again and not memory outside px. The picture must be at
    // least 1 by 1, since clamp needs its lower bound not to exceed the upper.
    ck::Rgba8 at(int x, int y) const {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                  static_cast<std::size_t>(x)];
    }
    // Pixels in the rectangle within `tolerance` (per channel, 0..255) of the colour.
    int count(ck::Rect r, ck::Color c, int tolerance) const {
        // The wanted colour is turned into bytes first, so the tolerance is measured in the same
        // 0..255 steps as the pixels.
        ck::Rgba8 want = ck::toRgba8(c);
        int n = 0;
        // Both ends are cut to whole pixels and the far end is left out: x = 10.5 with width 16
        // covers 10 to 25, which is 16 columns.
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                ck::Rgba8 p = at(x, y);
                if (std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
                    std::abs(p.b - want.b) <= tolerance)
                    ++n;
            }
        return n;
    }
    // A pixel counts as different when its red, green and blue differences add up to more than 24;
    // alpha is ignored. If the pictures differ in size, just the shared length is compared.
    int differing(const Picture& o) const {
        int n = 0;
        for (std::size_t i = 0; i < px.size() && i < o.px.size(); ++i)
            if (std::abs(px[i].r - o.px[i].r) + std::abs(px[i].g - o.px[i].g) +
                    std::abs(px[i].b - o.px[i].b) >
                24)
                ++n;
        return n;
    }
};

// The square has sides of 2 * half, so half = 8 covers 256 pixels, 6 covers 144 and 5 covers 100.
// The thresholds in the tests are to be read against these numbers.
ck::Rect around(ck::Vec2 p, float half) {
    return {p.x - half, p.y - half, 2 * half, 2 * half};
}

// Window and renderer are static and made once for the suite, while the scene, loop and demo are
// new for each test, so a change made by one test does not reach the next.
class GlRenderTest : public ::testing::Test {
protected:
    // A failure here does not fail the suite: it leaves renderer_ null and stores the reason, and
    // SetUp skips on that.
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
            skipReason_ = "no DISPLAY (run under xvfb-run)";
            return;
        }
        ck::WindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.hidden = true;
        // Without vsync, present() does not wait for the display's refresh, which would otherwise
        // dominate the measured frame time.
        options.vsync = false;
        options.maxFps = 0;
        std::string error;
        window_ = ck::Window::open(options, error);
        if (!window_) {
            skipReason_ = "no window: " + error;
            return;
        }
        // The window comes first because OpenGL calls need a current context, which a window
        // provides.
        renderer_ = ck::GlRenderer::create({}, error);
        if (!renderer_) {
            skipReason_ = "no renderer: " + error;
            window_.reset();
        }
    }
    static void TearDownTestSuite() {
        // The renderer goes first, while the window and its OpenGL context still exist for
        // releasing its resources.
        renderer_.reset();
        window_.reset();
    }
    void SetUp() override {
        // GTEST_SKIP returns from SetUp at once, so no demo is built, and the test body does not
        // run.
        if (!renderer_) GTEST_SKIP() << skipReason_;
        demo = buildDemo(scene);
        // Emit some flame particles.
        for (int i = 0; i < 20; ++i) loop.advance(1.0f / 60);
    }

    // Events are pumped first so that the screen and the UI have the window's size before drawing.
    // The loop is not advanced, so two calls in a row show the same moment of the scene.
    Picture draw() {
        window_->pumpEvents(scene);
        renderer_->render(scene, window_->drawableSize());
        Picture p;
        EXPECT_TRUE(renderer_->readPixels(p.px, p.w, p.h));
        return p;
    }
    ck::Vec2 screenSize() const { return window_->drawableSize(); }
    // A point that cannot be projected fails the test but does not end it; the helper then returns
    // the origin so that the caller can go on.
    ck::Vec2 project(ck::Vec3 world) const {
        auto p = demo.camera->worldToScreen(world, screenSize());
        EXPECT_TRUE(p.has_value());
        return p.value_or(ck::Vec2{});
    }
    // The rectangle depends on the screen size UiInput holds at the time of the call. As above, a
    // missing one is reported and replaced by an empty rectangle.
    ck::Rect onScreen(const ck::Object& o) {
        auto r = scene.system<ck::UiInput>()->rectOnScreen(o);
        EXPECT_TRUE(r.has_value()) << o.name();
        return r.value_or(ck::Rect{});
    }

    static inline std::unique_ptr<ck::Window> window_;
    static inline std::unique_ptr<ck::GlRenderer> renderer_;
    static inline std::string skipReason_;

    // The loop is built from the scene and the demo points into it, so the scene has to be
    // declared first.
    ck::Scene scene;
    ck::FrameLoop loop{scene};
    Demo demo;
};

TEST_F(GlRenderTest, ScreenshotShowsTheSceneTheCastleColourAndTheText) {
    // CK_GL_SHOT_DIR keeps the picture for a person to look at.
    const char* keep = std::getenv("CK_GL_SHOT_DIR");
    // The process id in the name keeps test runs going on at the same time from writing to the
    // same picture.
    auto file =
        std::filesystem::path(keep ? keep : std::filesystem::temp_directory_path().string()) /
        ("ck_gl_shot_" + std::to_string(::getpid()) + ".png");
    // The returned pixels are not needed; the call is there to render the frame that the next step
    // writes out.
    draw();
    std::string error;
    ASSERT_TRUE(renderer_->writeScreenshotPng(file.string(), error)) << error;
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for four channels whatever the file holds. The cast to Rgba8 below depends
    // on it.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(data, nullptr);
    Picture shot;
    shot.w = w;
    shot.h = h;
    // The pixels are copied into the picture before stb's buffer is freed.
    shot.px.assign(reinterpret_cast<ck::Rgba8*>(data), reinterpret_cast<ck::Rgba8*>(data) + w * h);
    stbi_image_free(data);
    if (!keep) std::filesystem::remove(file);
    ASSERT_EQ(w, static_cast<int>(screenSize().x));
    ASSERT_EQ(h, static_cast<int>(screenSize().y));

    // Not blank: many distinct colours.
    std::vector<bool> seen(1 << 15);
    int distinct = 0;
    for (auto& p : shot.px) {
        // The top 5 bits of each channel form a 15-bit key, the size of the table. For example
        // (255, 128, 8) gives 31 << 10 | 16 << 5 | 1 = 32257. Shades closer than that fall
        // together, so slight noise hardly raises the count.
        std::size_t key = (p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3);
        if (!seen[key]) ++distinct;
        seen[key] = true;
    }
    EXPECT_GT(distinct, 200);

    // The castle's wall (the lower half of its picture) shows its red where it stands.
    ck::Vec2 wall = project(demo.castle->position() + ck::Vec3{-2.5f, -2.2f, 0});
    // The square holds 256 pixels, so more than 200 must match. The tolerance of 40 leaves room
    // for shading in the painted wall.
    EXPECT_GT(shot.count(around(wall, 8), kCastleRed, 40), 200);
    // The ground is lit green below the castle, not red.
    ck::Vec2 field = project({-12, 0, 25});
    EXPECT_EQ(shot.count(around(field, 6), kCastleRed, 40), 0);

    // The coin label draws white glyphs on its dark panel.
    ck::Rect text = onScreen(*demo.coins->object().parent());
    EXPECT_GT(shot.count(text, {1, 1, 1, 1}, 40), 300);
    // Finding both colours in the same rectangle shows that the text does not cover the panel and
    // the panel does not cover the text.
    EXPECT_GT(shot.count(text, kPanel, 20), 300);
}

TEST_F(GlRenderTest, TextLabelRegionIsEmptyWithoutText) {
    ck::Rect text = onScreen(*demo.coinPanel);
    Picture with = draw();
    // Nothing but the text changes between the two draws, so white pixels that disappear must have
    // come from the glyphs.
    demo.coins->text.clear();
    Picture without = draw();
    EXPECT_GT(with.count(text, {1, 1, 1, 1}, 40), 300);
    EXPECT_EQ(without.count(text, {1, 1, 1, 1}, 40), 0);
}

TEST_F(GlRenderTest, ImageFillShowsOnlyTheFilledPart) {
    ck::Rect r = onScreen(demo.fill->object());
    // Each half is inset by 4 pixels on every side, which keeps the blended outer edges and the
    // boundary at half fill out of the count.
    ck::Rect left{r.x + 4, r.y + 4, r.width * 0.5f - 8, r.height - 8};
    ck::Rect right{r.x + r.width * 0.5f + 4, r.y + 4, r.width * 0.5f - 8, r.height - 8};
    const int area = static_cast<int>(left.width) * static_cast<int>(left.height);
    struct Case {
        float fill;
        bool fromEnd;
        bool leftShown, rightShown;
    };
    // The cases are fill, fromEnd, left shown, right shown. Half a fill shows the left part, or
    // the right part when it starts from the end; 1 shows both and 0 neither.
    for (Case c : {Case{0.5f, false, true, false},
                   {0.5f, true, false, true},
                   {1, false, true, true},
                   {0, false, false, false}}) {
        demo.fill->setFillAmount(c.fill);
        demo.fill->fillFromEnd = c.fromEnd;
        Picture p = draw();
        // A half counts as shown when over nine tenths of it has the fill colour, and the result
        // must equal the expected flag, so a part drawn where it should be empty fails as well.
        EXPECT_EQ(p.count(left, kFillOrange, 12) > area * 9 / 10, c.leftShown)
            << c.fill << " " << c.fromEnd;
        EXPECT_EQ(p.count(right, kFillOrange, 12) > area * 9 / 10, c.rightShown)
            << c.fill << " " << c.fromEnd;
    }
}

TEST_F(GlRenderTest, ButtonShowsNormalHeldAndDisabledLooks) {
    ck::Rect r = onScreen(demo.play->object());
    // A strip at the top of the button, above its label.
    ck::Rect strip{r.x + 10, r.y + 4, r.width - 20, 8};
    const ck::Color base = demo.playImage->color;
    // The expected look is the image colour multiplied by the tint, channel by channel, with alpha
    // left at 1.
    auto tinted = [&](ck::Color t) {
        return ck::Color{base.r * t.r, base.g * t.g, base.b * t.b, 1};
    };
    const int area = static_cast<int>(strip.width) * static_cast<int>(strip.height);

    Picture normal = draw();
    EXPECT_GT(normal.count(strip, tinted(demo.play->normalTint), 6), area * 9 / 10);
    // The state is set directly, with no pointer involved, and it lasts through the draw because
    // the loop is not advanced.
    demo.play->setHeld(true);
    Picture held = draw();
    EXPECT_GT(held.count(strip, tinted(demo.play->heldTint), 6), area * 9 / 10);
    EXPECT_EQ(held.count(strip, tinted(demo.play->normalTint), 6), 0);
    demo.play->setHeld(false);
    demo.play->interactable = false;
    Picture disabled = draw();
    // A disabled button must match neither of the other looks; its own tint is not compared.
    EXPECT_EQ(disabled.count(strip, tinted(demo.play->normalTint), 6), 0);
    EXPECT_EQ(disabled.count(strip, tinted(demo.play->heldTint), 6), 0);
}

TEST_F(GlRenderTest, WorldCanvasBeamAndParticlesAreDrawn) {
    Picture p = draw();
    const ck::RenderStats& s = renderer_->stats();
    EXPECT_TRUE(s.hasCamera);
    // The two sprites are the castle and its crown.
    EXPECT_EQ(s.sprites, 2);
    EXPECT_EQ(s.lines, 1);
    EXPECT_EQ(s.worldCanvases, 1);
    EXPECT_EQ(s.screenCanvases, 1);
    EXPECT_EQ(s.particles, static_cast<int>(demo.flame->particles().size()));
    EXPECT_GT(s.particles, 0);
    // 4 walkers + the boss + 3 limbs of the figure + the ground.
    EXPECT_EQ(s.meshDraws, 9);

    // The boss's bar shows its green over its head.
    ck::Vec2 bar = project(demo.healthBar->position());
    // More than half of the 100 pixels around the bar's centre have to be green.
    EXPECT_GT(p.count(around(bar, 5), kBarGreen, 40), 50);
    // Just the boss is deactivated; its bar is a child and has to go with it, from both the
    // picture and the counters.
    demo.boss->deactivate();
    Picture gone = draw();
    EXPECT_EQ(gone.count(around(bar, 5), kBarGreen, 40), 0);
    EXPECT_EQ(renderer_->stats().worldCanvases, 0);
}

TEST_F(GlRenderTest, FiguresCastASoftShadowBesideThem) {
    // Walker0 stands at (-6, 0, 12): the ground just beside its foot is darker than a step away.
    auto brightness = [](ck::Rgba8 p) { return p.r + p.g + p.b; };
    // The walker is 0.8 wide, so a point 0.55 from its centre is 0.15 outside the body. The far
    // point is 2.4 away from it and about 2.6 from Walker1 at (-2, 0, 14).
    ck::Vec2 near = project({-5.45f, 0, 12});
    ck::Vec2 far = project({-3.6f, 0, 12});
    Picture lit = draw();
    int dark = brightness(lit.at(static_cast<int>(near.x), static_cast<int>(near.y)));
    int open = brightness(lit.at(static_cast<int>(far.x), static_cast<int>(far.y)));
    // Brightness is the sum of three channels, 0 to 765, and the shadow must take more than 20 off
    // it.
    EXPECT_LT(dark, open - 20);
    scene.findByName("Walker0")->get<ck::SkinnedMeshRenderer>()->castShadows = false;
    Picture none = draw();
    // Without the shadow, the spot beside the foot must come back to the open ground's brightness,
    // within 12, which shows that the shadow made it dark.
    EXPECT_NEAR(brightness(none.at(static_cast<int>(near.x), static_cast<int>(near.y))), open, 12);
}

TEST_F(GlRenderTest, VibrationPulseShakesTheCameraAndIsCounted) {
    Picture still = draw();  // the first render sets the vibration hook
    ck::Vibration& v = *scene.system<ck::Vibration>();
    ASSERT_TRUE(v.onPulse);
    Picture again = draw();
    // Two draws without a pulse must be identical; otherwise the difference measured after the
    // pulse would prove nothing about the shake.
    EXPECT_EQ(still.differing(again), 0);
    v.pulse();
    EXPECT_EQ(v.pulses(), 1);
    Picture shaken = draw();
    EXPECT_GT(still.differing(shaken), 1000);
    // The UI does not shake.
    ck::Rect text = onScreen(*demo.coinPanel);
    // Equal counts of white pixels in the same rectangle show that the label stayed where it was
    // while the scene behind it moved.
    EXPECT_EQ(still.count(text, {1, 1, 1, 1}, 40), shaken.count(text, {1, 1, 1, 1}, 40));
}

TEST_F(GlRenderTest, PressOnAButtonGoesToTheUiAndMissesGoToThePointer) {
    auto& pointer = *scene.system<ck::PointerInput>();
    window_->pumpEvents(scene);  // sizes the screen and the UI
    ck::Vec2 onButton = onScreen(demo.play->object()).center();

    window_->pointerDown(scene, onButton);
    loop.advance(1.0f / 60);
    // The UI took the press, so the game's pointer must not report it, and the same holds for the
    // release below.
    EXPECT_FALSE(pointer.pressedThisFrame());
    EXPECT_TRUE(demo.play->held());
    window_->pointerUp(scene, onButton);
    loop.advance(1.0f / 60);
    EXPECT_FALSE(pointer.releasedThisFrame());
    EXPECT_EQ(demo.play->pressCount(), 1u);

    // This point lies near the middle of the screen, away from the panel, button, bar and slider
    // in the corners.
    ck::Vec2 onField{screenSize().x * 0.5f, screenSize().y * 0.45f};
    window_->pointerDown(scene, onField);
    window_->pointerMove(scene, onField + ck::Vec2{30, 0});
    loop.advance(1.0f / 60);
    EXPECT_TRUE(pointer.pressedThisFrame());
    EXPECT_TRUE(pointer.isHeld());
    // Down and move arrive within one frame, so the pointer reports the press and already has the
    // later position.
    EXPECT_EQ(pointer.position(), (onField + ck::Vec2{30, 0}));
    // Releasing over the button does not press it: the press began on the field.
    window_->pointerUp(scene, onButton);
    loop.advance(1.0f / 60);
    EXPECT_TRUE(pointer.releasedThisFrame());
    EXPECT_EQ(demo.play->pressCount(), 1u);

    // A disabled button lets the press through to the game.
    demo.play->interactable = false;
    window_->pointerDown(scene, onButton);
    loop.advance(1.0f / 60);
    EXPECT_TRUE(pointer.pressedThisFrame());
    window_->pointerUp(scene, onButton);
}

TEST_F(GlRenderTest, PumpEventsSizesTheScreenAndTheUi) {
    // Wrong sizes are set first, so the checks can pass only if pumpEvents really writes the new
    // ones.
    scene.system<ck::Screen>()->resize(10, 10);
    scene.system<ck::UiInput>()->setScreenSize({10, 10});
    EXPECT_TRUE(window_->pumpEvents(scene));
    EXPECT_EQ(scene.system<ck::Screen>()->size(), screenSize());
    EXPECT_EQ(scene.system<ck::UiInput>()->screenSize(), screenSize());
}

TEST_F(GlRenderTest, MissingFontDrawsNoTextAndSaysSoOnce) {
    ck::RendererOptions options;
    options.fontPath = "/nonexistent/font.ttf";
    std::string error;
    // A second renderer is made in the same window, so the shared one keeps its font for the other
    // tests.
    auto plain = ck::GlRenderer::create(options, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FALSE(plain->hasFont());
    EXPECT_TRUE(renderer_->hasFont());
    plain->render(scene, screenSize());
    // The second render is what tests the "once": a message logged per frame would appear twice.
    plain->render(scene, screenSize());
    Picture p;
    ASSERT_TRUE(plain->readPixels(p.px, p.w, p.h));
    EXPECT_EQ(p.count(onScreen(*demo.coinPanel), {1, 1, 1, 1}, 40), 0);
    int lines = 0;
    // lines() leaves the log as it is, and the message is recognised by a fragment, so its other
    // wording may change.
    for (auto& l : scene.system<ck::Log>()->lines())
        if (l.text.find("text is not drawn") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

TEST_F(GlRenderTest, NoCameraStillDrawsTheUi) {
    // Deactivating the camera's object is enough for the renderer to report no camera; the object
    // is not destroyed.
    demo.camera->object().deactivate();
    Picture p = draw();
    EXPECT_FALSE(renderer_->stats().hasCamera);
    EXPECT_GT(p.count(onScreen(*demo.coinPanel), {1, 1, 1, 1}, 40), 300);
}

// Not an assertion: the demo's frame time, printed for the record (timing belongs in bench/).
TEST_F(GlRenderTest, ReportsTheDemoFrameTime) {
    // One draw before the clock starts keeps work done just for the first frame out of the
    // measurement.
    draw();
    constexpr int kFrames = 60;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
        loop.advance(1.0f / 60);
        renderer_->render(scene, screenSize());
        window_->present();
    }
    std::vector<ck::Rgba8> sink;
    int w = 0, h = 0;
    // Drawing commands may still be queued when the loop ends. Reading pixels back makes the GPU
    // finish them, so the time that is taken next includes their work.
    renderer_->readPixels(sink, w, h);  // waits for the GPU
    // The total, including the final wait, is divided by the 60 frames, so this is an average and
    // hides single slow frames.
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count() /
                kFrames;
    RecordProperty("frame_ms", std::to_string(ms));
    std::printf("demo frame: %.2f ms at %dx%d\n", ms, w, h);
    EXPECT_EQ(w, static_cast<int>(screenSize().x));
}

}  // namespace

// The window and the OpenGL renderer on a real display (Xvfb with Mesa's software renderer in CI):
// a small demo scene is drawn and its pixels read back. Every test skips when there is no display.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./build/default/ck_platform_tests --gtest_filter='Gl*'
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include <SDL.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/null_mixer.h"
#include "platform/audio/sdl/sdl_mixer.h"
#include "platform/core/scene.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/view_shake.h"
#include "platform/time/frame_loop.h"
#include "platform/window/sdl/window.h"
#include "platform/window/sdl/window_sound.h"
#include "tests/platform/render/gl_demo_scene.h"
#include "tests/platform/window/hidden_window.h"

namespace {

using namespace ck_demo;

struct Picture : test_window::Pixels {
    // Pixels in the rectangle within `tolerance` (per channel, 0..255) of the colour.
    int count(ck::Rect r, ck::Color c, int tolerance) const {
        ck::Rgba8 want = ck::toRgba8(c);
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                ck::Rgba8 p = at(x, y);
                if (std::abs(p.r - want.r) <= tolerance && std::abs(p.g - want.g) <= tolerance &&
                    std::abs(p.b - want.b) <= tolerance)
                    ++n;
            }
        return n;
    }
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

ck::Rect around(ck::Vec2 p, float half) {
    return {p.x - half, p.y - half, 2 * half, 2 * half};
}

class GlRenderTest : public test_window::HiddenWindowSuite<kWidth, kHeight> {
protected:
    void SetUp() override {
        if (!renderer_) GTEST_SKIP() << skipReason_;
        demo = buildDemo(scene);
        // Emit some flame particles.
        for (int i = 0; i < 20; ++i) loop.advance(1.0f / 60);
    }

    Picture draw() {
        window_->pumpEvents(scene);
        renderer_->render(scene, window_->drawableSize());
        return readBack<Picture>();
    }
    ck::Vec2 screenSize() const { return window_->drawableSize(); }
    ck::Vec2 project(ck::Vec3 world) const {
        auto p = demo.camera->worldToScreen(world, screenSize());
        EXPECT_TRUE(p.has_value());
        return p.value_or(ck::Vec2{});
    }
    ck::Rect onScreen(const ck::Object& o) {
        auto r = scene.system<ck::UiInput>()->rectOnScreen(o);
        EXPECT_TRUE(r.has_value()) << o.name();
        return r.value_or(ck::Rect{});
    }

    ck::Scene scene;
    ck::FrameLoop loop{scene};
    Demo demo;
};

TEST_F(GlRenderTest, ScreenshotShowsTheSceneTheCastleColourAndTheText) {
    // CK_GL_SHOT_DIR keeps the picture for a person to look at.
    const char* keep = std::getenv("CK_GL_SHOT_DIR");
    auto file =
        std::filesystem::path(keep ? keep : std::filesystem::temp_directory_path().string()) /
        ("ck_gl_shot_" + std::to_string(::getpid()) + ".png");
    draw();
    std::string error;
    ASSERT_TRUE(renderer_->writeScreenshotPng(file.string(), error)) << error;
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(data, nullptr);
    Picture shot;
    shot.w = w;
    shot.h = h;
    shot.px.assign(reinterpret_cast<ck::Rgba8*>(data), reinterpret_cast<ck::Rgba8*>(data) + w * h);
    stbi_image_free(data);
    if (!keep) std::filesystem::remove(file);
    ASSERT_EQ(w, static_cast<int>(screenSize().x));
    ASSERT_EQ(h, static_cast<int>(screenSize().y));

    // Not blank: many distinct colours.
    std::vector<bool> seen(1 << 15);
    int distinct = 0;
    for (auto& p : shot.px) {
        std::size_t key = (p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3);
        if (!seen[key]) ++distinct;
        seen[key] = true;
    }
    EXPECT_GT(distinct, 200);

    // The castle's wall (the lower half of its picture) shows its red where it stands.
    ck::Vec2 wall = project(demo.castle->position() + ck::Vec3{-2.5f, -2.2f, 0});
    EXPECT_GT(shot.count(around(wall, 8), kCastleRed, 40), 200);
    // The ground is lit green below the castle, not red.
    ck::Vec2 field = project({-12, 0, 25});
    EXPECT_EQ(shot.count(around(field, 6), kCastleRed, 40), 0);

    // The coin label draws white glyphs on its dark panel.
    ck::Rect text = onScreen(*demo.coins->object().parent());
    EXPECT_GT(shot.count(text, {1, 1, 1, 1}, 40), 300);
    EXPECT_GT(shot.count(text, kPanel, 20), 300);
}

TEST_F(GlRenderTest, TextLabelRegionIsEmptyWithoutText) {
    ck::Rect text = onScreen(*demo.coinPanel);
    Picture with = draw();
    demo.coins->text.clear();
    Picture without = draw();
    EXPECT_GT(with.count(text, {1, 1, 1, 1}, 40), 300);
    EXPECT_EQ(without.count(text, {1, 1, 1, 1}, 40), 0);
}

TEST_F(GlRenderTest, ImageFillShowsOnlyTheFilledPart) {
    // A square at the left edge, clear of the other controls, so each half has rows to count.
    demo.fill->object().get<ck::UiRect>()->place({0, 0.5f}, {40, 0}, {400, 400}, {0, 0.5f});
    ck::Rect r = onScreen(demo.fill->object());
    const float m = 6;  // stay clear of the edges, where the cut is anti-aliased
    const float hw = r.width * 0.5f, hh = r.height * 0.5f;
    const ck::Rect left{r.x + m, r.y + m, hw - 2 * m, r.height - 2 * m};
    const ck::Rect right{r.x + hw + m, r.y + m, hw - 2 * m, r.height - 2 * m};
    const ck::Rect top{r.x + m, r.y + m, r.width - 2 * m, hh - 2 * m};
    const ck::Rect bottom{r.x + m, r.y + hh + m, r.width - 2 * m, hh - 2 * m};
    enum Shown { No, Yes, Part };
    auto shown = [&](const Picture& p, const ck::Rect& q) {
        int area = static_cast<int>(q.width) * static_cast<int>(q.height);
        int n = p.count(q, kFillOrange, 12);
        return n > area * 95 / 100 ? Yes : n < area / 50 ? No : Part;
    };
    struct Case {
        ck::FillMethod method;
        float fill;
        bool fromEnd;
        Shown left, right, top, bottom;
    };
    using F = ck::FillMethod;
    for (Case c : {Case{F::Horizontal, 0.5f, false, Yes, No, Part, Part},
                   {F::Horizontal, 0.5f, true, No, Yes, Part, Part},
                   {F::Vertical, 0.5f, false, Part, Part, No, Yes},
                   {F::Vertical, 0.5f, true, Part, Part, Yes, No},
                   // Radial: from the top, clockwise on screen (counter-clockwise from the end).
                   {F::Radial, 0.5f, false, No, Yes, Part, Part},
                   {F::Radial, 0.5f, true, Yes, No, Part, Part},
                   {F::Radial, 0.25f, false, No, Part, Part, No},
                   {F::Radial, 1, false, Yes, Yes, Yes, Yes},
                   {F::Horizontal, 0, false, No, No, No, No}}) {
        demo.fill->fillMethod = c.method;
        demo.fill->setFillAmount(c.fill);
        demo.fill->fillFromEnd = c.fromEnd;
        Picture p = draw();
        std::string what = std::to_string(static_cast<int>(c.method)) + " " +
                           std::to_string(c.fill) + (c.fromEnd ? " from end" : "");
        EXPECT_EQ(shown(p, left), c.left) << what;
        EXPECT_EQ(shown(p, right), c.right) << what;
        EXPECT_EQ(shown(p, top), c.top) << what;
        EXPECT_EQ(shown(p, bottom), c.bottom) << what;
    }
}

TEST_F(GlRenderTest, TextWrapsInsideItsRectangleAndFollowsItsAlignment) {
    ck::Rect panel = onScreen(*demo.coinPanel);
    ck::Rect beyond{panel.x + panel.width + 2, panel.y, 200, panel.height};
    ck::Rect upperLeft{panel.x, panel.y, panel.width * 0.5f, panel.height * 0.5f};
    ck::Rect lowerRight{panel.x + panel.width * 0.5f, panel.y + panel.height * 0.5f,
                        panel.width * 0.5f, panel.height * 0.5f};
    // Glyph pixels: light on the dark panel and on the sky at the top of the picture.
    auto ink = [](const Picture& p, const ck::Rect& r) {
        int n = 0;
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
                ck::Rgba8 c = p.at(x, y);
                if (c.r > 170 && c.g > 170 && c.b > 170) ++n;
            }
        return n;
    };
    demo.coins->fontSize = 44;
    demo.coins->text = "A long line of coins that cannot fit";

    demo.coins->wrap = false;
    Picture overflow = draw();
    EXPECT_GT(ink(overflow, beyond), 40) << "unwrapped text runs past its box";
    demo.coins->wrap = true;
    Picture wrapped = draw();
    EXPECT_EQ(ink(wrapped, beyond), 0);
    EXPECT_GT(ink(wrapped, lowerRight), 40) << "the second line is drawn";

    demo.coins->text = "12";
    demo.coins->fontSize = 60;
    demo.coins->alignment = ck::TextAlign::TopLeft;
    Picture topLeft = draw();
    EXPECT_GT(ink(topLeft, upperLeft), 40);
    EXPECT_EQ(ink(topLeft, lowerRight), 0);
    demo.coins->alignment = ck::TextAlign::BottomRight;
    Picture bottomRight = draw();
    EXPECT_EQ(ink(bottomRight, upperLeft), 0);
    EXPECT_GT(ink(bottomRight, lowerRight), 40);
}

TEST_F(GlRenderTest, ButtonShowsNormalHeldAndDisabledLooks) {
    ck::Rect r = onScreen(demo.play->object());
    // A strip at the top of the button, above its label.
    ck::Rect strip{r.x + 10, r.y + 4, r.width - 20, 8};
    const ck::Color base = demo.playImage->color;
    auto tinted = [&](ck::Color t) {
        return ck::Color{base.r * t.r, base.g * t.g, base.b * t.b, 1};
    };
    const int area = static_cast<int>(strip.width) * static_cast<int>(strip.height);

    Picture normal = draw();
    EXPECT_GT(normal.count(strip, tinted(demo.play->normalTint), 6), area * 9 / 10);
    demo.play->setHeld(true);
    Picture held = draw();
    EXPECT_GT(held.count(strip, tinted(demo.play->heldTint), 6), area * 9 / 10);
    EXPECT_EQ(held.count(strip, tinted(demo.play->normalTint), 6), 0);
    demo.play->setHeld(false);
    demo.play->interactable = false;
    Picture disabled = draw();
    EXPECT_EQ(disabled.count(strip, tinted(demo.play->normalTint), 6), 0);
    EXPECT_EQ(disabled.count(strip, tinted(demo.play->heldTint), 6), 0);
}

TEST_F(GlRenderTest, WorldCanvasBeamAndParticlesAreDrawn) {
    Picture p = draw();
    const ck::RenderStats& s = renderer_->stats();
    EXPECT_TRUE(s.hasCamera);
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
    EXPECT_GT(p.count(around(bar, 5), kBarGreen, 40), 50);
    demo.boss->deactivate();
    Picture gone = draw();
    EXPECT_EQ(gone.count(around(bar, 5), kBarGreen, 40), 0);
    EXPECT_EQ(renderer_->stats().worldCanvases, 0);
}

TEST_F(GlRenderTest, MoreFiguresOfAKindAddNoDrawCallsAndEachIsDrawnInItsColour) {
    draw();
    const int calls = renderer_->stats().drawCalls;
    const int meshes = renderer_->stats().meshDraws;
    // Twelve more walkers of the demo's kinds (capsules, two colours, a shadow each) in a row in
    // front of the boss: their shapes join the instanced draws and their shadows one batch.
    const ck::Color colours[2] = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.35f, 0.95f, 1}};
    std::vector<ck::Object*> added;
    for (int i = 0; i < 12; ++i) {
        ck::Object& e = scene.createObject("Extra" + std::to_string(i));
        e.setLocalPosition({-11.0f + 2.0f * static_cast<float>(i), 0, 16});
        e.add<ck::SkinnedMeshRenderer>(
            ck::MeshShapeHint{ck::MeshShape::Capsule, {0.8f, 2, 0.8f}, {0, 1, 0}},
            material("Extra", colours[i % 2], false));
        added.push_back(&e);
    }
    Picture p = draw();
    EXPECT_EQ(renderer_->stats().meshDraws, meshes + 12);
    EXPECT_EQ(renderer_->stats().drawCalls, calls) << "instancing and joined shadow batches";
    for (std::size_t i = 0; i < added.size(); ++i) {
        SCOPED_TRACE(added[i]->name());
        ck::Vec2 at = project(added[i]->position() + ck::Vec3{0, 1, 0});
        EXPECT_GT(p.count(around(at, 2), colours[i % 2], 10), 10);
    }
}

TEST_F(GlRenderTest, FiguresCastASoftShadowBesideThem) {
    // Walker0 stands at (-6, 0, 12): the ground just beside its foot is darker than a step away.
    auto brightness = [](ck::Rgba8 p) { return p.r + p.g + p.b; };
    ck::Vec2 near = project({-5.45f, 0, 12});
    ck::Vec2 far = project({-3.6f, 0, 12});
    Picture lit = draw();
    int dark = brightness(lit.at(static_cast<int>(near.x), static_cast<int>(near.y)));
    int open = brightness(lit.at(static_cast<int>(far.x), static_cast<int>(far.y)));
    EXPECT_LT(dark, open - 20);
    scene.findByName("Walker0")->get<ck::SkinnedMeshRenderer>()->castShadows = false;
    Picture none = draw();
    EXPECT_NEAR(brightness(none.at(static_cast<int>(near.x), static_cast<int>(near.y))), open, 12);
}

TEST_F(GlRenderTest, VibrationPulseShakesTheCameraAndIsCounted) {
    Picture still = draw();  // the first render sets the vibration hook
    ck::Vibration& v = *scene.system<ck::Vibration>();
    ASSERT_TRUE(v.onPulse);
    Picture again = draw();
    EXPECT_EQ(still.differing(again), 0);
    v.pulse();
    EXPECT_EQ(v.pulses(), 1);
    Picture shaken = draw();
    EXPECT_GT(still.differing(shaken), 1000);
    // The UI does not shake.
    ck::Rect text = onScreen(*demo.coinPanel);
    EXPECT_EQ(still.count(text, {1, 1, 1, 1}, 40), shaken.count(text, {1, 1, 1, 1}, 40));
}

TEST_F(GlRenderTest, PressOnAButtonGoesToTheUiAndMissesGoToThePointer) {
    auto& pointer = *scene.system<ck::PointerInput>();
    window_->pumpEvents(scene);  // sizes the screen and the UI
    ck::Vec2 onButton = onScreen(demo.play->object()).center();

    window_->pointerDown(scene, onButton);
    loop.advance(1.0f / 60);
    EXPECT_FALSE(pointer.pressedThisFrame());
    EXPECT_TRUE(demo.play->held());
    window_->pointerUp(scene, onButton);
    loop.advance(1.0f / 60);
    EXPECT_FALSE(pointer.releasedThisFrame());
    EXPECT_EQ(demo.play->pressCount(), 1u);

    ck::Vec2 onField{screenSize().x * 0.5f, screenSize().y * 0.45f};
    window_->pointerDown(scene, onField);
    window_->pointerMove(scene, onField + ck::Vec2{30, 0});
    loop.advance(1.0f / 60);
    EXPECT_TRUE(pointer.pressedThisFrame());
    EXPECT_TRUE(pointer.isHeld());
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

// Events as SDL delivers them: mouse positions in window coordinates (the drawable's here).
void pushMouse(Uint32 type, ck::Vec2 at, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.which = which;
        e.motion.x = static_cast<Sint32>(at.x);
        e.motion.y = static_cast<Sint32>(at.y);
    } else {
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
    }
    SDL_PushEvent(&e);
}
void pushFinger(Uint32 type, SDL_FingerID finger, ck::Vec2 at, ck::Vec2 size) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = finger;
    e.tfinger.x = at.x / size.x;
    e.tfinger.y = at.y / size.y;
    SDL_PushEvent(&e);
}

TEST_F(GlRenderTest, MouseAndTouchEventsReachTheUiOrThePointer) {
    auto& pointer = *scene.system<ck::PointerInput>();
    window_->pumpEvents(scene);
    const ck::Vec2 onButton = onScreen(demo.play->object()).center();
    const ck::Vec2 onField{screenSize().x * 0.5f, screenSize().y * 0.45f};

    // A click on the button presses it and never reaches the game.
    pushMouse(SDL_MOUSEBUTTONDOWN, onButton);
    window_->pumpEvents(scene);
    EXPECT_TRUE(demo.play->held());
    pushMouse(SDL_MOUSEBUTTONUP, onButton);
    window_->pumpEvents(scene);
    loop.advance(1.0f / 60);
    EXPECT_EQ(demo.play->pressCount(), 1u);
    EXPECT_FALSE(pointer.pressedThisFrame());
    EXPECT_FALSE(pointer.releasedThisFrame());

    // Mouse events that SDL made from a touch are ignored: the finger events carry the touch.
    pushMouse(SDL_MOUSEBUTTONDOWN, onField, SDL_TOUCH_MOUSEID);
    window_->pumpEvents(scene);
    loop.advance(1.0f / 60);
    EXPECT_FALSE(pointer.pressedThisFrame());

    // A finger on the field fires; a second finger meanwhile changes nothing.
    pushFinger(SDL_FINGERDOWN, 7, onField, screenSize());
    pushFinger(SDL_FINGERDOWN, 8, onButton, screenSize());
    pushFinger(SDL_FINGERMOTION, 7, onField + ck::Vec2{40, 0}, screenSize());
    window_->pumpEvents(scene);
    loop.advance(1.0f / 60);
    EXPECT_TRUE(pointer.pressedThisFrame());
    EXPECT_NEAR(pointer.position().x, onField.x + 40, 1.0f);
    EXPECT_FALSE(demo.play->held());
    pushFinger(SDL_FINGERUP, 8, onButton, screenSize());
    window_->pumpEvents(scene);
    loop.advance(1.0f / 60);
    EXPECT_TRUE(pointer.isHeld());
    pushFinger(SDL_FINGERUP, 7, onField, screenSize());
    window_->pumpEvents(scene);
    loop.advance(1.0f / 60);
    EXPECT_TRUE(pointer.releasedThisFrame());
    EXPECT_EQ(demo.play->pressCount(), 1u);
}

void pushFocusLost() {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
}

TEST_F(GlRenderTest, LosingFocusWhileHeldCancelsTheHoldWithoutARelease) {
    auto& pointer = *scene.system<ck::PointerInput>();
    window_->pumpEvents(scene);
    const ck::Vec2 onField{screenSize().x * 0.5f, screenSize().y * 0.45f};
    // A hold of the field: taken away, not let go.
    pushMouse(SDL_MOUSEBUTTONDOWN, onField);
    window_->pumpEvents(scene);
    loop.advance(1.0f / 60);
    ASSERT_TRUE(pointer.isHeld());
    pushFocusLost();
    window_->pumpEvents(scene);
    loop.advance(1.0f / 60);
    EXPECT_FALSE(pointer.isHeld());
    EXPECT_TRUE(pointer.cancelledThisFrame());
    EXPECT_FALSE(pointer.releasedThisFrame());
    // The button let go of later, in another window, is no release either.
    pushMouse(SDL_MOUSEBUTTONUP, onField);
    window_->pumpEvents(scene);
    loop.advance(1.0f / 60);
    EXPECT_FALSE(pointer.releasedThisFrame());

    // A hold of a button: not pressed.
    const ck::Vec2 onButton = onScreen(demo.play->object()).center();
    const auto presses = demo.play->pressCount();
    pushMouse(SDL_MOUSEBUTTONDOWN, onButton);
    window_->pumpEvents(scene);
    EXPECT_TRUE(demo.play->held());
    pushFocusLost();
    window_->pumpEvents(scene);
    EXPECT_FALSE(demo.play->held());
    pushMouse(SDL_MOUSEBUTTONUP, onButton);
    window_->pumpEvents(scene);
    EXPECT_EQ(demo.play->pressCount(), presses);
    EXPECT_FALSE(pointer.isHeld());

    // A router of its own hears of the cancel through its hook.
    int downs = 0, ups = 0, cancels = 0;
    window_->onPointerDown = [&](ck::Vec2) { ++downs; };
    window_->onPointerMove = [](ck::Vec2) {};
    window_->onPointerUp = [&](ck::Vec2) { ++ups; };
    window_->onPointerCancel = [&] { ++cancels; };
    pushMouse(SDL_MOUSEBUTTONDOWN, onField);
    pushFocusLost();
    pushMouse(SDL_MOUSEBUTTONUP, onField);
    window_->pumpEvents(scene);
    window_->onPointerDown = nullptr;
    window_->onPointerMove = nullptr;
    window_->onPointerUp = nullptr;
    window_->onPointerCancel = nullptr;
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(ups, 0);
}

TEST_F(GlRenderTest, EscapeCallsTheAppsHandlerAndClosingEndsTheRun) {
    int escapes = 0;
    window_->onEscape = [&] { ++escapes; };
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&key);
    key.key.repeat = 1;  // held down: not another press
    SDL_PushEvent(&key);
    EXPECT_TRUE(window_->pumpEvents(scene));
    EXPECT_EQ(escapes, 1);
    window_->onEscape = nullptr;

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window_->pumpEvents(scene));
    // The shared window is reopened for the tests that follow.
    renderer_.reset();
    window_.reset();
    SetUpTestSuite();
}

TEST_F(GlRenderTest, PumpEventsSizesTheScreenAndTheUi) {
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
    auto plain = ck::GlRenderer::create(options, error);
    ASSERT_TRUE(plain) << error;
    EXPECT_FALSE(plain->hasFont());
    EXPECT_TRUE(renderer_->hasFont());
    plain->render(scene, screenSize());
    plain->render(scene, screenSize());
    Picture p;
    ASSERT_TRUE(plain->readPixels(p.px, p.w, p.h));
    EXPECT_EQ(p.count(onScreen(*demo.coinPanel), {1, 1, 1, 1}, 40), 0);
    int lines = 0;
    for (auto& l : scene.system<ck::Log>()->lines())
        if (l.text.find("text is not drawn") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
}

// A font atlas drawn a run of glyphs at a time takes several steps and then draws the text the
// atlas drawn in one go does.
TEST_F(GlRenderTest, AFontLoadedInPartsDrawsTheSameTextAsOneLoadedAtOnce) {
    const Picture whole = draw();
    ck::RendererOptions options;
    options.fontsLater = true;
    std::string error;
    auto parts = ck::GlRenderer::create(options, error);
    ASSERT_TRUE(parts) << error;
    EXPECT_FALSE(parts->hasFont());
    int steps = 1;
    while (!parts->loadFontPart(false, 1) && steps < 1000) ++steps;
    EXPECT_TRUE(parts->hasFont());
    EXPECT_GT(steps, 2);  // Latin-1 alone is several runs
    int boldSteps = 1;
    while (!parts->loadFontPart(true, 1) && boldSteps < 1000) ++boldSteps;
    EXPECT_GT(boldSteps, 2);
    EXPECT_TRUE(parts->loadFontPart(false, 1));  // done: nothing more to draw
    ASSERT_TRUE(parts->render(scene, screenSize()));
    Picture p;
    ASSERT_TRUE(parts->readPixels(p.px, p.w, p.h));
    EXPECT_EQ(p.differing(whole), 0);
    EXPECT_GT(p.count(onScreen(*demo.coinPanel), {1, 1, 1, 1}, 40), 300);
}

// A font that cannot be read ends its loading at the first step, and text is not drawn.
TEST_F(GlRenderTest, AMissingFontLoadedInPartsEndsAtOnce) {
    ck::RendererOptions options;
    options.fontsLater = true;
    options.fontPath = "/nonexistent/font.ttf";
    std::string error;
    auto parts = ck::GlRenderer::create(options, error);
    ASSERT_TRUE(parts) << error;
    EXPECT_TRUE(parts->loadFontPart(false, 1));
    EXPECT_TRUE(parts->loadFontPart(true, 1));
    EXPECT_FALSE(parts->hasFont());
}

TEST_F(GlRenderTest, NoCameraStillDrawsTheUi) {
    demo.camera->object().deactivate();
    Picture p = draw();
    EXPECT_FALSE(renderer_->stats().hasCamera);
    EXPECT_GT(p.count(onScreen(*demo.coinPanel), {1, 1, 1, 1}, 40), 300);
}

// Sound for the window needs no display: the device when it opens, else silence and one line.
TEST(WindowSoundTest, OpensTheDeviceOrFallsBackToSilenceWithOneLogLine) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    std::string saved = before ? before : "";
    struct Case {
        const char* driver;
        bool device;
    };
    for (Case c : {Case{"dummy", true}, Case{"no-such-driver", false}}) {
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        ck::Scene scene;
        scene.addSystem<ck::Log>().setEcho(false);
        ck::AudioMixer& mixer = ck::installWindowSound(scene);
        EXPECT_EQ(scene.system<ck::AudioMixer>(), &mixer) << c.driver;
        EXPECT_EQ(dynamic_cast<ck::SdlMixer*>(&mixer) != nullptr, c.device) << c.driver;
        EXPECT_EQ(dynamic_cast<ck::NullMixer*>(&mixer) != nullptr, !c.device) << c.driver;
        auto lines = scene.system<ck::Log>()->lines();
        ASSERT_EQ(lines.size(), c.device ? 0u : 1u) << c.driver;
        if (!c.device) {
            EXPECT_NE(lines[0].text.find("playing silently"), std::string::npos);
        }
    }
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

}  // namespace

namespace {

TEST_F(GlRenderTest, AViewShakeMovesThePictureButNotTheCameraOrTheScreenUi) {
    ck::ViewShake& shake = scene.addSystem<ck::ViewShake>();
    const ck::Vec3 eye = demo.camera->position();
    const ck::Vec2 castleAt = project(demo.castle->position());
    const ck::Rect text = onScreen(*demo.coins->object().parent());
    Picture still = draw();
    shake.start(0.3f, 0.6f);
    Picture shaken = draw();
    EXPECT_GT(still.differing(shaken), 2000) << "the 3D view moved";
    EXPECT_EQ(demo.camera->position(), eye);
    EXPECT_EQ(project(demo.castle->position()), castleAt);
    // The coin label is screen UI: it stays where it was.
    EXPECT_EQ(still.count(text, {1, 1, 1, 1}, 40), shaken.count(text, {1, 1, 1, 1}, 40));
    ck::Clock later;
    later.unscaledDeltaTime = 1;
    shake.endFrame(later);
    EXPECT_EQ(still.differing(draw()), 0) << "still again once the shake is over";
}

}  // namespace

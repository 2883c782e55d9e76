// UI controls: clamped values, press handlers, canvas scaling, hit-testing, taps and animation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/time/frame_loop.h"
#include "platform/ui/animation_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"
#include "platform/ui/ui_rect.h"

namespace {

// Checks how the UI controls keep their values in range, run their press handlers, size themselves
// to a window and decide which button a touch reaches, and how the animation controller plays
// states. The plain value tests build one control on the stack, while the others build objects in
// a scene. The shared fixture sets up a 1080 x 1920 screen, where one canvas unit is one pixel, so
// expected positions can be worked out by hand from anchors, offsets and pivots. Sibling order
// matters in the touch tests, because an object created later lies on top of the ones before it.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Compares each component on its own with a thousandth of tolerance, so a failure names the
// component that is off. The checks are non-fatal, and the reported line is the one in here, so
// the printed values have to tell the calls apart.
void expectRect(const ck::Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.x, x, 1e-3f);
    EXPECT_NEAR(r.y, y, 1e-3f);
    EXPECT_NEAR(r.width, w, 1e-3f);
    EXPECT_NEAR(r.height, h, 1e-3f);
}

TEST(ImageTest, FillAmountIsClampedAndReadBackClamped) {
    struct Case {
        float set, read;
    };
    // NaN has to read back as 0. It compares false with both bounds, so a plain clamp would hand
    // it straight through.
    for (Case c : {Case{-0.5f, 0},
                   {0, 0},
                   {0.3f, 0.3f},
                   {1, 1},
                   {1.7f, 1},
                   {kNaN, 0},
                   {kInf, 1},
                   {-kInf, 0}}) {
        ck::Image img;
        // Starts from a value that no row expects, so a set that was ignored would show up as 0.5
        // instead of passing by accident.
        img.setFillAmount(0.5f);
        img.setFillAmount(c.set);
        EXPECT_EQ(img.fillAmount(), c.read) << "set " << c.set;
    }
}

TEST(ImageTest, StepsAccumulateOnTheClampedValue) {
    // A meter stepped past full and back must come down from 1, not from the unclamped sum.
    ck::Image img;
    // 0.8 + 0.5 is held at 1, and 1 - 0.25 gives 0.75. Had the sum 1.3 been kept, the result would
    // be 1.05 and would read back as a full meter.
    img.setFillAmount(0.8f);
    img.setFillAmount(img.fillAmount() + 0.5f);
    img.setFillAmount(img.fillAmount() - 0.25f);
    EXPECT_FLOAT_EQ(img.fillAmount(), 0.75f);
}

TEST(SliderTest, ValueIsClampedToTheRange) {
    struct Case {
        float set, read;
    };
    // The range is 2 to 5 and the start value 3. NaN falls to the minimum 2 rather than leaving
    // the old 3 in place, and both bounds themselves are allowed values.
    for (Case c : {Case{1, 2}, {2, 2}, {3.5f, 3.5f}, {5, 5}, {6, 5}, {kNaN, 2}, {kInf, 5}}) {
        ck::Slider s(2, 5, 3);
        s.setValue(c.set);
        EXPECT_EQ(s.value(), c.read) << "set " << c.set;
    }
}

TEST(SliderTest, NarrowingTheRangeReclampsAndBackwardsRangesAreOrdered) {
    ck::Slider s(0, 10, 8);
    // The value 8 no longer fits and is pulled to the new maximum at once, without another
    // setValue.
    s.setRange(0, 2.5f);
    EXPECT_EQ(s.value(), 2.5f);
    // Bounds given backwards are swapped into 1 to 5. The value 2.5 lies inside and stays, and its
    // normalized place is (2.5 - 1) / (5 - 1) = 0.375.
    s.setRange(5, 1);
    EXPECT_EQ(s.minValue(), 1);
    EXPECT_EQ(s.maxValue(), 5);
    EXPECT_EQ(s.value(), 2.5f);
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.375f);
}

// --- buttons ---

struct ButtonTest : ::testing::Test {
    // The scene must be declared first: the loop is built on it and the button lives in it, and
    // members are initialised in order of declaration.
    ck::Scene scene;
    ck::FrameLoop loop{scene};
    std::vector<std::string> calls;
    ck::Button& button = scene.createObject("B").add<ck::Button>();
};

TEST_F(ButtonTest, SceneBoundHandlersRunFirstAndSurviveRemovingAddedOnes) {
    // The two kinds are registered in turn so that the expected order cannot come from
    // registration order alone: bound handlers run as a group before added ones, and each group
    // keeps its own order.
    button.addPressHandler([this] { calls.push_back("added1"); });
    button.bindPress([this] { calls.push_back("bound1"); });
    button.addPressHandler([this] { calls.push_back("added2"); });
    button.bindPress([this] { calls.push_back("bound2"); });
    button.press();
    EXPECT_EQ(calls, (std::vector<std::string>{"bound1", "bound2", "added1", "added2"}));

    calls.clear();
    button.removeAddedHandlers();
    button.press();
    EXPECT_EQ(calls, (std::vector<std::string>{"bound1", "bound2"}));
    EXPECT_EQ(button.boundHandlerCount(), 2u);
    EXPECT_EQ(button.addedHandlerCount(), 0u);
}

TEST_F(ButtonTest, AHandlerThatRebindsTheButtonChangesTheNextPressNotThisOne) {
    // The shop's purchase handler clears its button's added handlers and adds a new one.
    button.addPressHandler([this] {
        // The handler changes the list it is being called from. The running press must work on the
        // handlers as they stood when it began, or the removal could destroy the closure that is
        // still executing.
        calls.push_back("buy");
        button.removeAddedHandlers();
        button.addPressHandler([this] { calls.push_back("select"); });
    });
    // Registered before the press and removed during it, this one still runs in that press. The
    // "select" handler added meanwhile waits for the next press.
    button.addPressHandler([this] { calls.push_back("second"); });
    button.press();
    EXPECT_EQ(calls, (std::vector<std::string>{"buy", "second"}));
    calls.clear();
    button.press();
    EXPECT_EQ(calls, (std::vector<std::string>{"select"}));
}

// A cloneable component with a member function to bind, so a test can count the calls that arrive
// and then destroy the receiver.
class Counter : public ck::Cloneable<Counter> {
public:
    int presses = 0;
    void Pressed() { ++presses; }
};

TEST_F(ButtonTest, MemberHandlersOfADestroyedComponentAreSkipped) {
    ck::Object& target = scene.createObject("target");
    Counter& counter = target.add<Counter>();
    button.bindPress(counter, &Counter::Pressed);
    button.press();
    EXPECT_EQ(counter.presses, 1);
    // After the destruction the plain reference dangles, so from here on the test asks only this
    // weak reference whether the component still exists.
    ck::Ref<Counter> weak = ck::ref(counter);
    scene.destroy(target);
    // The frame is run so that the requested destruction has taken place before the weak reference
    // is tested.
    loop.advance(1.0f / 60);
    ASSERT_FALSE(weak);
    button.press();  // must not touch the freed component (ASan checks)
    // The count is of presses, not of handlers reached: the second press counts although its one
    // handler was skipped.
    EXPECT_EQ(button.pressCount(), 2u);
}

// --- canvas and layout ---

TEST(CanvasTest, ScaleFollowsTheMatchRule) {
    // The floor defaults to 0, which is below any scale expected here, so rows that leave it out
    // test the match rule alone.
    struct Case {
        ck::Vec2 screen;
        float match, scale;
        float minScale = 0;
    };
    constexpr float kFloor = 400.0f / 1920;
    // The reference layout is 1080 x 1920. Match 0 takes the width ratio, 1 the height ratio, and
    // 0.5 their geometric mean: 1920 x 1080 gives 1.778 and 0.5625, whose product is 1, so the
    // scale is 1, where an arithmetic mean would give 1.17. A zero or NaN width falls back to 1.
    // With the floor at 400 / 1920 = 0.208, a 240 pixel height, at 0.125, is raised to it.
    for (Case c : {Case{{1080, 1920}, 0.5f, 1},
                   {{540, 960}, 0.5f, 0.5f},
                   {{1920, 1080}, 0.5f, 1},
                   {{1280, 720}, 0, 1280.0f / 1080},
                   {{1280, 720}, 1, 720.0f / 1920},
                   {{0, 720}, 0.5f, 1},
                   {{kNaN, 720}, 0.5f, 1},
                   // A floor holds only below it; a bad floor is none.
                   {{711, 400}, 1, kFloor, kFloor},
                   {{1280, 720}, 1, 720.0f / 1920, kFloor},
                   {{320, 240}, 1, kFloor, kFloor},
                   {{320, 240}, 1, 240.0f / 1920, kNaN},
                   {{320, 240}, 1, 240.0f / 1920, -1}}) {
        ck::Canvas canvas;
        canvas.matchWidthOrHeight = c.match;
        canvas.minScale = c.minScale;
        EXPECT_NEAR(canvas.scale(c.screen), c.scale, 1e-4f)
            << c.screen.x << "x" << c.screen.y << " m " << c.match;
    }
}

TEST(CanvasTest, ConvertsBetweenScreenPixelsAndCanvasUnits) {
    ck::Canvas canvas;
    // Both sides are half the reference, so the scale is 0.5 whatever the match, and 270 pixels
    // become 270 / 0.5 = 540 units.
    ck::Vec2 screen{540, 960};
    EXPECT_EQ(canvas.toCanvas({270, 480}, screen), (ck::Vec2{540, 960}));
    EXPECT_EQ(canvas.toScreen({540, 960}, screen), (ck::Vec2{270, 480}));
    // A landscape window comes out at scale 1 only if width and height weigh the same, so this
    // also pins the canvas's default match of 0.5.
    expectRect(canvas.canvasRect({1920, 1080}), 0, 0, 1920, 1080);
    // Held at its floor, a small window shows less than the reference layout: its edges are cut.
    canvas.matchWidthOrHeight = 1;
    canvas.minScale = 0.25f;
    // The height asks for 240 / 1920 = 0.125, which the floor raises to 0.25. The canvas is then
    // 320 / 0.25 = 1280 by 240 / 0.25 = 960 units, fewer than the 1920 of the reference height.
    expectRect(canvas.canvasRect({320, 240}), 0, 0, 1280, 960);
    EXPECT_EQ(canvas.toCanvas({160, 120}, {320, 240}), (ck::Vec2{640, 480}));
}

TEST(UiRectTest, LaysOutInsideTheParent) {
    ck::Rect parent{100, 200, 1000, 500};
    // The arguments are anchor, offset, size and pivot, the pivot defaulting to the centre. The
    // anchor lands at (100 + 500, 200 + 250) = (600, 450), and half the size is taken off to reach
    // the corner (500, 400).
    expectRect(ck::UiRect({0.5f, 0.5f}, {0, 0}, {200, 100}).layout(parent), 500, 400, 200, 100);
    // Y grows downwards: the anchor is the parent's bottom edge at 700, the offset lifts it to
    // 680, and a pivot on the rect's own bottom edge puts its top at 580.
    expectRect(ck::UiRect({0.5f, 1}, {0, -20}, {200, 100}, {0.5f, 1}).layout(parent), 500, 580, 200,
               100);
    expectRect(ck::UiRect({0, 0}, {10, 10}, {50, 50}, {0, 0}).layout(parent), 110, 210, 50, 50);
    ck::UiRect stretched;
    // The insets are left, top, right and bottom: the width is 1000 - 10 - 30 = 960 and the height
    // 500 - 20 - 40 = 440.
    stretched.stretch(10, 20, 30, 40);
    expectRect(stretched.layout(parent), 110, 220, 960, 440);
}

// Gives each UI test a scene, the input system and one canvas. The members depend on one another
// in declaration order, and the canvas component is added in the constructor body once its object
// exists.
struct UiFixture : ::testing::Test {
    ck::Scene scene;
    ck::UiInput& ui = scene.addSystem<ck::UiInput>(scene, ck::Vec2{1080, 1920});
    ck::Object& canvas = scene.createObject("canvas");
    UiFixture() { canvas.add<ck::Canvas>(); }

    ck::Object& panel(const std::string& name, ck::Object& parent, ck::UiRect rect,
                      bool image = true) {
        ck::Object& o = scene.createObject(name, &parent);
        o.add<ck::UiRect>(rect);
        // The image is what lets a panel be hit, so a panel that has one also covers what lies
        // beneath it.
        if (image) o.add<ck::Image>();
        return o;
    }
    ck::Button& button(const std::string& name, ck::Object& parent, ck::UiRect rect) {
        return panel(name, parent, rect).add<ck::Button>();
    }
};

TEST_F(UiFixture, RectOnScreenScalesWithTheWindow) {
    // The anchor is at (540, 1920). The offset moves it to 1820, and the bottom-centre pivot puts
    // the corner at (540 - 200, 1820 - 200) = (340, 1620). The icon then sits 10 units inside that
    // corner.
    ck::Object& bar = panel("bar", canvas, ck::UiRect({0.5f, 1}, {0, -100}, {400, 200}, {0.5f, 1}));
    ck::Object& icon = panel("icon", bar, ck::UiRect({0, 0}, {10, 10}, {50, 50}, {0, 0}));
    expectRect(*ui.rectOnScreen(bar), 340, 1620, 400, 200);
    expectRect(*ui.rectOnScreen(icon), 350, 1630, 50, 50);
    ui.setScreenSize({540, 960});
    expectRect(*ui.rectOnScreen(bar), 170, 810, 200, 100);
    expectRect(*ui.rectOnScreen(icon), 175, 815, 25, 25);
    // Landscape window: the canvas is 1920 wide, so a bottom-centred bar stays centred.
    ui.setScreenSize({1920, 1080});
    expectRect(*ui.rectOnScreen(bar), 760, 780, 400, 200);

    // The icon itself is still active, but an inactive ancestor is enough to leave it without a
    // rect. So is having no canvas above it, as with the loose object below.
    bar.deactivate();
    EXPECT_FALSE(ui.rectOnScreen(icon));
    ck::Object& loose = scene.createObject("loose");
    EXPECT_FALSE(ui.rectOnScreen(loose));
}

// A phone's notch and home indicator: the layout moves inside the insets, scaled to what is left,
// and taps find the controls where they are drawn.
TEST_F(UiFixture, SafeInsetsLayTheCanvasOutInsideThem) {
    ck::Object& top = panel("top", canvas, ck::UiRect({0, 0}, {0, 0}, {200, 100}, {0, 0}));
    ck::Button& bottom =
        button("bottom", canvas, ck::UiRect({0.5f, 1}, {0, 0}, {400, 200}, {0.5f, 1}));
    ck::Canvas& c = *canvas.get<ck::Canvas>();
    c.safeInsets = {0, 120, 0, 80};
    // 1080 x 1720 left: the scale matches the width 1 and the height 1720 / 1920 half each.
    const float s = std::sqrt(1720.0f / 1920.0f);
    EXPECT_FLOAT_EQ(c.scale({1080, 1920}), s);
    // The origin moves down by the top inset of 120, and sizes shrink by s, about 0.946, so the
    // 200 x 100 panel is drawn at about 189 x 95.
    expectRect(*ui.rectOnScreen(top), 0, 120, 200 * s, 100 * s);
    const ck::Rect b = *ui.rectOnScreen(bottom.object());
    EXPECT_NEAR(b.y + b.height, 1920 - 80, 1e-3);
    EXPECT_EQ(ui.hitTest(b.center()), &bottom);
    // The laid-out area ends at 1920 - 80 = 1840, so a tap at 1900 falls below the bottom button.
    EXPECT_EQ(ui.hitTest({540, 1900}), nullptr) << "the home indicator's strip is clear";
    // Insets that leave no room, or are no number, are ignored.
    for (ck::ScreenInsets bad :
         {ck::ScreenInsets{0, 1000, 0, 920}, ck::ScreenInsets{-1, 0, 0, 0},
          ck::ScreenInsets{0, std::numeric_limits<float>::quiet_NaN(), 0, 0}}) {
        // Zero height is left when 1000 + 920 takes up all 1920, and a negative inset counts as
        // bad too. In each case the layout returns to the full screen at scale 1, not to the
        // insets set before.
        c.safeInsets = bad;
        expectRect(*ui.rectOnScreen(top), 0, 0, 200, 100);
    }
}

TEST_F(UiFixture, HitTestPicksTheTopmostShownInteractableButton) {
    ck::Object& root = panel("root", canvas, ck::UiRect().stretch());
    ck::Button& a = button("A", root, ck::UiRect({0.5f, 0.5f}, {0, 0}, {400, 400}));
    ck::Button& b = button("B", root, ck::UiRect({0.5f, 0.5f}, {100, 0}, {400, 400}));
    // On screen A spans x 340 to 740 and B 440 to 840, so x 600 is inside both and x 360 only
    // inside A.
    ck::Vec2 overlap{600, 960}, onlyA{360, 960}, outside{50, 50};

    EXPECT_EQ(ui.hitTest(overlap), &b);  // the later sibling is drawn on top
    EXPECT_EQ(ui.hitTest(onlyA), &a);
    EXPECT_EQ(ui.hitTest(outside), nullptr);  // the root panel is hit, but it is no button

    b.object().deactivate();
    EXPECT_EQ(ui.hitTest(overlap), &a);
    b.object().activate();

    b.interactable = false;
    EXPECT_EQ(ui.hitTest(overlap), nullptr) << "a disabled button on top shields the one under it";
    EXPECT_EQ(ui.hitTest(onlyA), &a);
    b.interactable = true;

    // A label inside a button counts as the button.
    panel("label", b.object(), ck::UiRect().stretch()).add<ck::TextLabel>("Go");
    // The label's own image is now the topmost thing hit, and the button is found by going up
    // through its parents.
    EXPECT_EQ(ui.hitTest(overlap), &b);

    // A panel drawn over the buttons shields them unless it is no raycast target.
    ck::Object& cover = panel("cover", root, ck::UiRect().stretch());
    // The cover has no button on itself or above it, so the search ends there and does not go on
    // to the buttons beneath.
    EXPECT_EQ(ui.hitTest(overlap), nullptr);
    cover.get<ck::Image>()->raycastTarget = false;
    EXPECT_EQ(ui.hitTest(overlap), &b);
}

TEST_F(UiFixture, CanvasesWithAHigherSortOrderAreOnTop) {
    ck::Button& low = button("low", canvas, ck::UiRect().stretch());
    ck::Object& overlay = scene.createObject("overlay");
    // The overlay was created after the fixture's canvas and would win a tie, so it is put below
    // by its order to show that the order outweighs creation.
    overlay.add<ck::Canvas>().sortOrder = -1;
    ck::Button& under = button("under", overlay, ck::UiRect().stretch());
    EXPECT_EQ(ui.hitTest({500, 500}), &low);
    overlay.get<ck::Canvas>()->sortOrder = 1;
    EXPECT_EQ(ui.hitTest({500, 500}), &under);
    // World canvases take no taps.
    overlay.get<ck::Canvas>()->mode = ck::CanvasMode::World;
    EXPECT_EQ(ui.hitTest({500, 500}), &low);
}

// The canvases laid out are found from the scene's list of active canvases, not by walking every
// object; they must come in the order the walk gives (scene order, depth first, then sortOrder)
// through every way a canvas comes and goes.
TEST_F(UiFixture, LayoutFindsTheCanvasesTheSceneWalkFinds) {
    // Works the expected list out the slow way, independently of the scene's own list. A canvas
    // below another enabled canvas is left out, since the outer one lays it out.
    auto walked = [&] {
        std::vector<ck::Canvas*> out;
        for (auto& root : scene.roots())
            for (ck::Canvas* c : root->inChildren<ck::Canvas>()) {
                bool nested = false;
                // The search starts at the parent, so a second canvas on the same object does not
                // count as nested.
                for (ck::Object* p = c->object().parent(); p; p = p->parent())
                    if (auto* pc = p->get<ck::Canvas>(); pc && pc->enabled()) nested = true;
                if (!nested) out.push_back(c);
            }
        // The sort must be stable: canvases with equal order have to keep the order of the walk.
        std::stable_sort(out.begin(), out.end(),
                         [](auto* a, auto* b) { return a->sortOrder < b->sortOrder; });
        return out;
    };
    auto laidOut = [&] {
        std::vector<ck::Canvas*> out;
        // Folds neighbouring elements of one canvas into a single entry. A canvas whose elements
        // were split by another's would appear twice and fail the comparison.
        for (const ck::UiElement& e : ui.elements(true))
            if (out.empty() || out.back() != e.canvas) out.push_back(e.canvas);
        return out;
    };
    ck::Object& holder = scene.createObject("holder");
    ck::Object& a = scene.createObject("a", &holder);
    ck::Object& b = scene.createObject("b", &holder);
    ck::Object& deep = scene.createObject("deep", &b);
    b.add<ck::Canvas>();
    deep.add<ck::Canvas>();  // inside b's: laid out with it while b's is enabled
    holder.add<ck::Canvas>().mode = ck::CanvasMode::World;
    a.add<ck::Canvas>().sortOrder = -1;
    ASSERT_EQ(laidOut(), walked());
    EXPECT_EQ(walked().size(), 2u) << "holder's world canvas holds the rest";
    // The changes build on one another, so their order matters. Turning holder's canvas off frees
    // a's and b's, giving a, canvas, b because a sorts at -1; turning b's off then frees deep's in
    // its place.
    const std::vector<std::function<void()>> changes = {
        [&] { holder.get<ck::Canvas>()->setEnabled(false); },
        [&] { b.get<ck::Canvas>()->setEnabled(false); },
        [&] { a.get<ck::Canvas>()->sortOrder = 0; },
        [&] { b.deactivate(); },
        [&] { canvas.add<ck::Canvas>(); },  // a second canvas on one object
        [&] { b.activate(); },
        [&] { a.attachTo(nullptr); },
        [&] { deep.attachTo(&a); },
        [&] { scene.clone(holder); },
        [&] { b.get<ck::Canvas>()->setEnabled(true); },
        [&] { holder.deactivate(); },
        [&] { holder.activate(); },
        [&] { canvas.deactivate(); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        EXPECT_EQ(laidOut(), walked()) << "after change " << i;
    }
    scene.destroy(a);
    // Carries out the destruction now, without a frame. By this time a has deep as a child, moved
    // there by an earlier change.
    scene.runDestructions();
    EXPECT_EQ(laidOut(), walked()) << "after a canvas left";
}

TEST_F(UiFixture, APressTakenByTheUiPressesOnReleaseOverTheSameButton) {
    ck::Button& b = button("B", canvas, ck::UiRect({0.5f, 0.5f}, {0, 0}, {200, 200}));
    ck::Vec2 on{540, 960}, off{50, 50};

    EXPECT_TRUE(ui.pointerDown(on));
    EXPECT_TRUE(b.held());
    EXPECT_EQ(b.look(), ck::Button::Look::Held);
    EXPECT_TRUE(ui.pointerUp(on));
    EXPECT_FALSE(b.held());
    EXPECT_EQ(b.pressCount(), 1u);

    EXPECT_TRUE(ui.pointerDown(on));
    EXPECT_TRUE(ui.pointerUp(off)) << "the release still belongs to the UI";
    EXPECT_EQ(b.pressCount(), 1u) << "a release away from the button cancels the press";

    EXPECT_FALSE(ui.pointerDown(off)) << "a miss goes to the game";
    EXPECT_FALSE(ui.pointerUp(on)) << "and so does its release, even over a button";
    EXPECT_EQ(b.pressCount(), 1u);

    // A tap is a press and a release at one point, and its result says whether the UI took it.
    EXPECT_TRUE(ui.tap(on));
    EXPECT_FALSE(ui.tap(off));
    EXPECT_EQ(b.pressCount(), 2u);

    // A hold taken away presses nothing, and its later release is the game's again.
    EXPECT_TRUE(ui.pointerDown(on));
    EXPECT_TRUE(ui.pointerCancel());
    EXPECT_FALSE(b.held());
    // The first cancel already ended the hold, so there is nothing left to take and the second
    // reports false.
    EXPECT_FALSE(ui.pointerCancel());
    EXPECT_FALSE(ui.pointerUp(on));
    EXPECT_EQ(b.pressCount(), 2u);
}

TEST_F(UiFixture, AShadeThatTakesPressesKeepsThemFromTheGameButNotFromButtonsOnTop) {
    ck::Object& field = panel("field", canvas, ck::UiRect().stretch());
    field.get<ck::Image>()->raycastTarget = false;  // the game is aimed through it
    // Creation order sets the layers: the field with this button, then the shade, then the resume
    // button. This one is centred at 0.2 * 1920 = 384, the resume button at 960, and y 1500 is
    // clear of both.
    ck::Button& under = button("Under", field, ck::UiRect({0.5f, 0.2f}, {0, 0}, {300, 120}));
    ck::Object& shade = panel("shade", canvas, ck::UiRect().stretch());
    ck::Image& dim = *shade.get<ck::Image>();
    dim.takesPresses = true;
    ck::Button& resume = button("Resume", canvas, ck::UiRect({0.5f, 0.5f}, {0, 0}, {300, 120}));
    const ck::Vec2 open{540, 1500}, onUnder{540, 384}, onResume{540, 960};

    struct Case {
        // Each row sets all four switches of the shade, so rows do not depend on the ones before.
        // A null button means that neither may be pressed, even when the UI takes the touch.
        const char* what;
        bool takes, shown, enabled, raycast;
        ck::Vec2 at;
        bool uiTakes;
        const ck::Button* pressed;
    };
    const Case cases[] = {
        {"a press on the shade", true, true, true, true, open, true, nullptr},
        {"a press on the shade over a button", true, true, true, true, onUnder, true, nullptr},
        {"a press on a button above the shade", true, true, true, true, onResume, true, &resume},
        {"a shade that lets presses through", false, true, true, true, open, false, nullptr},
        {"a hidden shade", true, false, true, true, open, false, nullptr},
        {"a disabled shade", true, true, false, true, open, false, nullptr},
        {"a shade that is no raycast target", true, true, true, false, open, false, nullptr},
        {"no shade over the button", true, false, true, true, onUnder, true, &under},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dim.takesPresses = c.takes;
        shade.setActivation(c.shown);
        dim.setEnabled(c.enabled);
        dim.raycastTarget = c.raycast;
        // The buttons live through all rows and their counts add up, so each row is judged by the
        // difference.
        const std::size_t underBefore = under.pressCount(), resumeBefore = resume.pressCount();
        EXPECT_EQ(ui.pointerDown(c.at), c.uiTakes);
        EXPECT_EQ(ui.pointerUp(c.at), c.uiTakes) << "the release goes where the press went";
        EXPECT_EQ(under.pressCount() - underBefore, c.pressed == &under ? 1u : 0u);
        EXPECT_EQ(resume.pressCount() - resumeBefore, c.pressed == &resume ? 1u : 0u);
    }
}

TEST_F(UiFixture, TapButtonPressesOnlyShownInteractableButtonsAndSaysWhy) {
    ck::Object& menu = panel("menu", canvas, ck::UiRect().stretch());
    ck::Button& play = button("Play", menu, ck::UiRect({0.5f, 0.5f}, {0, 0}, {300, 120}));
    ck::Button& locked = button("Locked", menu, ck::UiRect({0.5f, 0.2f}, {0, 0}, {300, 120}));
    locked.interactable = false;
    ck::Object& hiddenPanel = panel("shop", canvas, ck::UiRect().stretch());
    button("ShopBack", hiddenPanel, ck::UiRect({0.5f, 0.9f}, {0, 0}, {300, 120}));
    hiddenPanel.deactivate();
    // Its centre is at x 540 + 5000, far beyond the 1080 pixel width, so it is active and
    // interactable but cannot be touched.
    button("Far", menu, ck::UiRect({0.5f, 0.5f}, {5000, 0}, {300, 120}));
    button("Under", menu, ck::UiRect({0.5f, 0.8f}, {0, 0}, {300, 120}));
    // Created after the Under button, at the same anchor and larger than it, so it covers that
    // button fully and the reply names it.
    panel("sheet", menu, ck::UiRect({0.5f, 0.8f}, {0, 0}, {600, 300}));
    ck::Object& plain = scene.createObject("NotAButton", &menu);
    plain.add<ck::UiRect>();

    struct Case {
        std::string name, reply;
    };
    // An object that exists but carries no button gets the same reply as an unknown name. An empty
    // reply means the press went through, which Play alone gets.
    for (const Case& c : {Case{"Nope", "no button named Nope"},
                          {"NotAButton", "no button named NotAButton"},
                          {"ShopBack", "ShopBack is not shown"},
                          {"Locked", "Locked is not interactable"},
                          {"Far", "Far is off screen"},
                          {"Under", "Under is covered by sheet"},
                          {"Play", ""}}) {
        EXPECT_EQ(ui.tapButton(c.name), c.reply);
    }
    EXPECT_EQ(play.pressCount(), 1u);
    EXPECT_EQ(locked.pressCount(), 0u);
}

// Someone that only listens to taps, as the game's sounds do.
struct TapListener {
    std::vector<std::string> heard;
    // Notes the count as it stands at the announcement. Heard before its press, the first tap
    // reads "B:0"; heard after it, the tap would read "B:1".
    void onTap(ck::Button& b) { heard.push_back(b.object().name() + ":" + std::to_string(b.pressCount())); }
};

TEST_F(UiFixture, EveryTapIsAnnouncedJustBeforeItsPressButCodePressesAreNot) {
    ck::Button& b = button("B", canvas, ck::UiRect({0.5f, 0.5f}, {0, 0}, {200, 200}));
    TapListener listener;
    ui.onTap.subscribe(listener, &TapListener::onTap);
    ck::Vec2 on{540, 960}, off{50, 50};
    EXPECT_TRUE(ui.pointerDown(on));
    EXPECT_TRUE(ui.pointerUp(on));
    EXPECT_TRUE(ui.pointerDown(on));
    EXPECT_TRUE(ui.pointerUp(off));  // cancelled: no tap
    EXPECT_TRUE(ui.tap(on));
    EXPECT_EQ(ui.tapButton("B"), "");
    EXPECT_EQ(ui.tapButton("Missing"), "no button named Missing");
    b.press();
    // Three taps are heard: pointer down and up, tap and tapButton. The cancelled press and the
    // unknown name add none, and the direct press raises the count to 4 unheard.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"B:0", "B:1", "B:2"}));
    EXPECT_EQ(b.pressCount(), 4u);
}

// --- animation controller ---

TEST(AnimationControllerTest, RecordsPlayedStatesAndHoldsFlags) {
    ck::Scene scene;
    ck::Object& tab = scene.createObject("tab");
    ck::Object& page = scene.createObject("page", nullptr, false);
    auto& anim = tab.add<ck::AnimationController>();
    // A state is a name, a list of objects with the active flag each one gets, and an optional
    // enter effect, left empty here. The page starts inactive, so the first play has something to
    // change.
    anim.addState({"Select", {{page.ref(), true}}, {}});
    anim.addState({"UnSelecet", {{page.ref(), false}}, {}});

    EXPECT_EQ(anim.lastPlayed(), "");
    anim.play("Select");
    EXPECT_TRUE(page.activeSelf());
    anim.play("UnSelecet");
    EXPECT_FALSE(page.activeSelf());
    anim.play("Undeclared");  // recorded, no effect
    EXPECT_EQ(anim.lastPlayed(), "Undeclared");
    EXPECT_EQ(anim.history(), (std::vector<std::string>{"Select", "UnSelecet", "Undeclared"}));

    std::vector<std::pair<std::string, bool>> changes;
    anim.onFlagChanged = [&](ck::AnimationController&, std::string_view f, bool v) {
        changes.emplace_back(std::string(f), v);
    };
    EXPECT_FALSE(anim.flag("Attacking"));
    // Of the four calls two repeat the value already held, so two notifications are expected, one
    // for each real change.
    anim.setFlag("Attacking", false);  // no change from the implicit false
    anim.setFlag("Attacking", true);
    anim.setFlag("Attacking", true);
    EXPECT_TRUE(anim.flag("Attacking"));
    anim.setFlag("Attacking", false);
    EXPECT_FALSE(anim.flag("Attacking"));
    EXPECT_EQ(changes, (std::vector<std::pair<std::string, bool>>{{"Attacking", true},
                                                                  {"Attacking", false}}));

    // A disabled controller still records what is played: the last entry was "Undeclared" and now
    // becomes "Select".
    anim.setEnabled(false);
    anim.play("Select");
    EXPECT_EQ(anim.lastPlayed(), "Select");
    EXPECT_FALSE(anim.enabled());
}

// The enter effect is called from its place, not from a copy: one that adds states (moving them
// in memory) or replaces its own must still run whole, once, and leave the states as it made them.
TEST(AnimationControllerTest, AnEnterEffectMayAddStatesAndReplaceItsOwn) {
    ck::Scene scene;
    auto& anim = scene.createObject("o").add<ck::AnimationController>();
    std::vector<std::string> ran;
    anim.addState({"Grow", {}, [&](ck::AnimationController& a) {
                       for (int i = 0; i < 40; ++i) a.addState({"S" + std::to_string(i), {}, {}});
                       // Uses the captured reference after forty additions have probably moved the
                       // stored states, so a closure moved while running would fail here.
                       ran.push_back("Grow");
                   }});
    anim.addState({"Swap", {}, [&, big = std::vector<int>(100, 7)](ck::AnimationController& a) {
                       a.addState({"Swap", {}, [&](ck::AnimationController&) { ran.push_back("new"); }});
                       // The captured vector keeps its numbers on the heap. If the replacement
                       // destroyed the running effect at once, this read would touch freed memory
                       // instead of finding 7.
                       ran.push_back("old " + std::to_string(big.back()));
                   }});
    anim.play("Grow");
    anim.play("Grow");  // kept in its place after the first call
    anim.play("Swap");
    anim.play("Swap");  // the replacement
    EXPECT_EQ(ran, (std::vector<std::string>{"Grow", "Grow", "old 7", "new"}));
    EXPECT_NE(anim.findState("S39"), nullptr);
}

TEST(AnimationControllerTest, ClonedStatesActOnTheClone) {
    ck::Scene scene;
    ck::Object& tmpl = scene.createObject("enemy", nullptr, false);
    ck::Object& mark = scene.createObject("mark", &tmpl, false);
    auto& anim = tmpl.add<ck::AnimationController>();
    anim.addState({"Show", {{mark.ref(), true}}, {}});

    ck::Object& copy = scene.clone(tmpl);
    // The template was created inactive, so the copy is switched on before use. Its state must
    // then point at its own child, leaving the template's mark off.
    copy.activate();
    copy.get<ck::AnimationController>()->play("Show");
    EXPECT_TRUE(copy.child(0).activeSelf());
    EXPECT_FALSE(mark.activeSelf());
}

TEST(AnimationControllerTest, StateTimeRunsOnlyWhileEnabled) {
    ck::Scene scene;
    ck::FrameLoop loop(scene);
    auto& anim = scene.createObject("a").add<ck::AnimationController>();
    // The state was never declared, yet its time is kept. Two steps of 0.1 make 0.2, and the step
    // taken while disabled adds nothing.
    anim.play("Walk");
    loop.advance(0.1f);
    loop.advance(0.1f);
    EXPECT_NEAR(anim.stateTime(), 0.2f, 1e-5f);
    anim.setEnabled(false);
    loop.advance(0.1f);
    EXPECT_NEAR(anim.stateTime(), 0.2f, 1e-5f);
    anim.play("Walk");
    // Playing the same state again restarts its clock, even though the controller is still
    // disabled.
    EXPECT_EQ(anim.stateTime(), 0);
}

}  // namespace

// Small text as a player reads it: labels of the game's smallest sizes drawn in a hidden window
// (Xvfb with Mesa's software renderer under make test) on a landscape window 400 px high, where
// the 1080 x 1920 layout is scaled to a fifth, and their strokes measured from the pixels read
// back. A stroke narrower than one pixel smears into a faint grey that vanishes ("re ease").
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./build/default/ck_platform_tests
//   --gtest_filter='GlText*'
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/picture/paint.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/time/frame_loop.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"
#include "platform/window/sdl/window.h"
#include "tests/platform/window/hidden_window.h"

namespace {

// The window of the suite (GlTextTest's size).
constexpr ck::Vec2 kLandscape{711, 400};

// A white label on black: ink is a pixel's brightness, 0..1.
struct Ink {
    std::vector<ck::Rgba8> px;
    int w = 0, h = 0;
    float at(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0;
        ck::Rgba8 p = px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                         static_cast<std::size_t>(x)];
        return static_cast<float>(std::max({p.r, p.g, p.b})) / 255.0f;
    }
};

// One stroke across the scan direction: its width (the ink summed across it, in pixels, as
// much as a fully inked pixel per pixel) and its darkest-to-brightest peak.
struct Stroke {
    float width = 0;
    float peak = 0;
};

// The strokes met along the scan lines of the box: `across(i, t)` reads the ink at position t of
// scan line i. A stroke is a run of positions with ink above a trace; each stroke's width is the
// narrowest it gets over the middle of its scan lines, where the stem is straight.
std::vector<Stroke> strokes(int lines, int length, const std::function<float(int, int)>& across) {
    constexpr float kTrace = 0.15f;
    // Where strokes run: positions inked on any scan line.
    std::vector<float> profile(static_cast<std::size_t>(length), 0);
    for (int i = 0; i < lines; ++i)
        for (int t = 0; t < length; ++t)
            profile[static_cast<std::size_t>(t)] =
                std::max(profile[static_cast<std::size_t>(t)], across(i, t));
    std::vector<Stroke> out;
    for (int t = 0; t < length;) {
        if (profile[static_cast<std::size_t>(t)] <= kTrace) {
            ++t;
            continue;
        }
        int end = t;
        while (end < length && profile[static_cast<std::size_t>(end)] > kTrace) ++end;
        // Scan lines that cross this stroke, and the middle half of them.
        std::vector<int> crossing;
        for (int i = 0; i < lines; ++i) {
            float sum = 0;
            for (int k = t; k < end; ++k) sum += across(i, k);
            if (sum > kTrace) crossing.push_back(i);
        }
        Stroke s{1e9f, 0};
        const std::size_t n = crossing.size();
        for (std::size_t j = n / 4; j < n - n / 4; ++j) {
            float sum = 0, peak = 0;
            for (int k = t - 1; k <= end; ++k) {
                float v = across(crossing[j], k);
                sum += v;
                peak = std::max(peak, v);
            }
            s.width = std::min(s.width, sum);
            s.peak = std::max(s.peak, peak);
        }
        if (n > 0) out.push_back(s);
        t = end;
    }
    return out;
}

class GlTextTest : public test_window::HiddenWindowSuite<711, 400> {
protected:
    void SetUp() override {
        if (!renderer_) GTEST_SKIP() << skipReason_;
        ck::Object& ui = scene.createObject("Canvas");
        canvas = &ui.add<ck::Canvas>();
        canvas->matchWidthOrHeight = 1;  // a landscape window matches its height
        ck::Object& back = scene.createObject("Back", &ui);
        back.add<ck::UiRect>().stretch();
        back.add<ck::Image>(ck::Sprite(ck::paint::solid("Black", {0, 0, 0, 1})));
        ck::Object& o = scene.createObject("Label", &ui);
        o.add<ck::UiRect>(ck::Vec2{0, 0}, ck::Vec2{20, 20}, ck::Vec2{3000, 400}, ck::Vec2{0, 0});
        label = &o.add<ck::TextLabel>("", 36, ck::Color{1, 1, 1, 1});
        label->alignment = ck::TextAlign::TopLeft;
        label->wrap = false;
        loop.advance(1.0f / 60);
    }

    Ink draw() {
        renderer_->render(scene, kLandscape);
        return readBack<Ink>();
    }

    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::Canvas* canvas = nullptr;
    ck::TextLabel* label = nullptr;
};

// The game's smallest labels (the rage caption at 28, the unit counter at 36, captions at 40),
// regular and bold: every stem of "l" and every bar of "—" is at least a pixel wide and inks at
// least one pixel nearly fully, so none fades into the background.
TEST_F(GlTextTest, EveryStrokeOfSmallTextIsAtLeastOnePixelWideAt400PxHigh) {
    ASSERT_TRUE(renderer_->hasFont());
    constexpr int kBoxW = 700, kBoxH = 100;
    for (float size : {28.0f, 36.0f, 40.0f}) {
        for (bool bold : {false, true}) {
            SCOPED_TRACE("size " + std::to_string(size) + (bold ? " bold" : " regular"));
            label->fontSize = size;
            label->bold = bold;

            label->text = "l l l l l l";
            Ink stems = draw();
            auto vertical = strokes(kBoxH, kBoxW, [&](int y, int x) { return stems.at(x, y); });
            ASSERT_EQ(vertical.size(), 6u) << "each l is one stem, apart from the next";
            for (const Stroke& s : vertical) {
                EXPECT_GE(s.width, 1.0f);
                EXPECT_GE(s.peak, 0.8f);
            }

            label->text = "\xE2\x80\x94";  // one em dash: a horizontal bar
            Ink dash = draw();
            auto horizontal = strokes(kBoxW, kBoxH, [&](int x, int y) { return dash.at(x, y); });
            ASSERT_EQ(horizontal.size(), 1u);
            EXPECT_GE(horizontal[0].width, 1.0f);
            EXPECT_GE(horizontal[0].peak, 0.8f);
        }
    }
}

}  // namespace

// A code point the font has no glyph for (U+0080, a control code) is spaced and drawn as a '?',
// not as the font's missing-glyph box: only the glyphs a font has are baked.
TEST_F(GlTextTest, ACodePointTheFontLacksIsSpacedAndDrawnAsAQuestionMark) {
    ASSERT_TRUE(renderer_->hasFont());
    ck::gl::FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.load(ck::RendererOptions{}.fontPath, error)) << error;
    const std::string missing = "\xC2\x80";
    EXPECT_GT(atlas.measure("?", 0, 1, 40), 0.0f);
    EXPECT_FLOAT_EQ(atlas.measure(missing, 0, missing.size(), 40), atlas.measure("?", 0, 1, 40));

    label->fontSize = 40;
    label->text = "?";
    const Ink question = draw();
    label->text = missing;
    const Ink drawn = draw();
    float questionInk = 0, drawnInk = 0;
    for (int y = 0; y < question.h; ++y)
        for (int x = 0; x < question.w; ++x) {
            questionInk += question.at(x, y);
            drawnInk += drawn.at(x, y);
        }
    EXPECT_GT(questionInk, 10.0f);
    EXPECT_FLOAT_EQ(drawnInk, questionInk);
}

// A frame that may bake one new text size bakes the one it meets first that is not baked yet,
// however many sizes already baked it draws before it: a size drawn after another every frame
// (a caption under a title) is baked on the next frame, not never.
TEST_F(GlTextTest, ABakeBudgetIsSpentOnlyOnSizesNotBakedYet) {
    ck::gl::FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.load(ck::RendererOptions{}.fontPath, error)) << error;
    ck::gl::QuadBuffer quads;
    ck::gl::CanvasXform flat;
    flat.pixelsPerUnit = 1;  // a canvas laid flat on the screen, a unit a pixel
    const ck::Rect box{0, 0, 400, 100};
    auto frame = [&](std::initializer_list<float> sizes) {
        atlas.limitBakes(1);
        for (float size : sizes) atlas.emit(quads, ck::TextLabel("Ab", size), box, flat, 1);
    };
    frame({20});
    EXPECT_EQ(atlas.bakes(), 1u);
    frame({20, 24});  // 20 is baked: 24 takes this frame's bake
    EXPECT_EQ(atlas.bakes(), 2u);
    frame({20, 24, 28, 30});  // one new size a frame, the first of them
    EXPECT_EQ(atlas.bakes(), 3u);
    frame({20, 24, 28, 30});
    EXPECT_EQ(atlas.bakes(), 4u);
}

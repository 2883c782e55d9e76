// Every screen and panel at every screen shape the game is played on (phone windows, phone
// browsers in portrait and landscape, a landscape window): no text that runs out of its box or is
// cut inside a word, no two shown elements over each other, no text under 12 px, every button big
// enough for a thumb, the ammunition's colour mark at least 16 px across.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/core/game_data.h"
#include "game/enemies/enemy_generator.h"
#include "game/feel/boss_cues.h"
#include "game/scene/game_session.h"
#include "game/scene/screen_layout.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/font_metrics.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/ui_input.h"
#include "tests/game/scene/session_player.h"

namespace {

struct Shape {
    ck::Vec2 px;
    float minButton;  // CSS px: a thumb's width, a little less on the smallest phone
};

const Shape kShapes[] = {{{540, 960}, 48}, {{400, 711}, 48}, {{1080, 1920}, 48}, {{960, 540}, 48},
                         {{412, 915}, 48}, {{360, 640}, 44}, {{915, 412}, 48}};

constexpr float kMinTextPx = 12;
// Canvas units between a card's edge and the ink of any text on it.
constexpr float kCardMargin = 12;

// The shop item or upgrade button a label is drawn on, if any.
const ck::Object* cardOf(const ck::Object& o) {
    for (const ck::Object* p = o.parent(); p; p = p->parent()) {
        const std::string& n = p->name();
        const bool card = n.rfind("ShopWeapon", 0) == 0 || n.rfind("ShopCastle", 0) == 0 ||
                          n.rfind("Upgrade", 0) == 0;
        if (card && p->get<ck::Button>())
            return p;
    }
    return nullptr;
}
constexpr float kMinMarkPx = 16;

const ck::FontMetrics& font(bool bold) {
    static const auto load = [](const char* path) {
        auto f = std::make_unique<ck::FontMetrics>();
        std::string error;
        EXPECT_TRUE(f->load(path, error)) << error;
        return f;
    };
    static const auto regular = load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    static const auto boldFace = load("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    return bold ? *boldFace : *regular;
}

bool isAncestor(const ck::Object* a, const ck::Object* b) {
    for (const ck::Object* p = b; p; p = p->parent())
        if (p == a) return true;
    return false;
}

bool overlap(const ck::Rect& a, const ck::Rect& b) {
    // A pixel's sliver is rounding, not an overlap.
    constexpr float kSlack = 1;
    const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    return w > kSlack && h > kSlack;
}

std::string str(const ck::Rect& r) {
    std::ostringstream o;
    o << '[' << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ']';
    return o.str();
}

// A full-screen picture that hides what was drawn before it.
bool coversScreen(const ck::UiElement& e, ck::Vec2 px) {
    const ck::Image* img = e.object->get<ck::Image>();
    if (!img || !img->enabled() || img->color.a < 0.5f) return false;
    const ck::Rect& r = e.screenRect;
    return r.x <= 0 && r.y <= 0 && r.x + r.width >= px.x && r.y + r.height >= px.y;
}

// Effects that come and go over the field (hit numbers, flashes) are not laid out against the rest.
bool isCue(const ck::Object& o) {
    for (const ck::Object* p = &o; p; p = p->parent())
        if (p->name() == "FeelLayer") return o.name().rfind("HitNumber", 0) == 0;
    return false;
}

struct Box {
    const ck::Object* object;
    ck::Rect rect;
};

// Every fault of the layout as it stands, one line each.
void resize(GameSession& s, ck::Vec2 px) {
    s.setScreenSize(px);
    if (ck::Object* canvas = s.scene().findByName("Canvas"))
        if (ScreenShape* fit = canvas->get<ScreenShape>()) fit->fit();
}

// `refit`: lay the canvas out for the shape at once, as a resized window is by its next frame;
// without, as the session laid itself out.
std::vector<std::string> layoutFaults(GameSession& s, const Shape& shape, bool refit = true) {
    if (refit) resize(s, shape.px);
    const std::vector<ck::UiElement> all = s.ui().elements(false);
    std::size_t first = 0;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (coversScreen(all[i], shape.px)) first = i;
    std::vector<std::string> faults;
    std::vector<Box> boxes;
    auto fault = [&](const ck::Object& o, const std::string& what) {
        faults.push_back(o.name() + ": " + what);
    };
    for (std::size_t i = first; i < all.size(); ++i) {
        const ck::UiElement& e = all[i];
        const ck::Object& o = *e.object;
        const float scale = e.canvas->scale(shape.px);
        if (const ck::Button* b = o.get<ck::Button>(); b && b->enabled()) {
            const ck::Rect& r = e.screenRect;
            if (r.width < shape.minButton - 0.01f || r.height < shape.minButton - 0.01f)
                fault(o, "button " + str(r) + " smaller than " + std::to_string(shape.minButton));
            if (r.x < -0.5f || r.y < -0.5f || r.x + r.width > shape.px.x + 0.5f ||
                r.y + r.height > shape.px.y + 0.5f)
                fault(o, "button " + str(r) + " off screen");
            boxes.push_back({&o, r});
            // The whole drawn face takes the tap, to its corners.
            if (b->interactable)
                for (ck::Vec2 at :
                     {ck::Vec2{r.x + 1, r.y + 1}, ck::Vec2{r.x + r.width - 1, r.y + 1},
                      ck::Vec2{r.x + 1, r.y + r.height - 1},
                      ck::Vec2{r.x + r.width - 1, r.y + r.height - 1}})
                    if (ck::UiInput::hitTestIn(all, at) != b)
                        fault(o, "a tap inside its face at " + std::to_string(at.x) + "," +
                                     std::to_string(at.y) + " misses it");
        }
        // Pictures that carry text or stand for an item are laid out against the rest too.
        if (o.name() == "UnlockBar" || o.name() == "extraBouns" || o.name() == "RageMeterBack" ||
            o.name().rfind("MagazineSlot", 0) == 0 ||
            o.name() == "UnlockedBanner" || o.name() == "UnlockedHint" ||
            o.name() == "ResultPicture" || o.name() == "HintCard" ||
            o.name() == "BossWarningCard" || o.name() == "BossWalkMarker")
            if (const ck::Image* img = o.get<ck::Image>(); img && img->enabled())
                boxes.push_back({&o, e.screenRect});
        if (o.name() == "ColourMark") {
            if (const ck::Image* img = o.get<ck::Image>(); img && img->enabled()) {
                if (e.screenRect.width < kMinMarkPx || e.screenRect.height < kMinMarkPx)
                    fault(o, "mark " + str(e.screenRect) + " under 16 px");
            }
        }
        const ck::TextLabel* label = o.get<ck::TextLabel>();
        if (!label || !label->enabled() || label->text.empty() || label->color.a <= 0) continue;
        if (label->fontSize * scale < kMinTextPx - 0.01f)
            fault(o, "text \"" + label->text + "\" at " + std::to_string(label->fontSize * scale) +
                         " px");
        const ck::TextExtent ext = ck::measureLabel(font(label->bold), *label, e.canvasRect, scale);
        if (ext.cutWord) fault(o, "\"" + label->text + "\" wraps inside a word");
        const ck::Rect ink = e.canvas->rectToScreen(ext.ink, shape.px);
        // A card's texts keep clear of its edges, the shop's and the upgrades' alike.
        if (const ck::Object* card = cardOf(o)) {
            if (const std::optional<ck::Rect> face = s.ui().rectOnScreen(*card)) {
                const float m = kCardMargin * scale;
                if (ink.x < face->x + m || ink.y < face->y + m ||
                    ink.x + ink.width > face->x + face->width - m ||
                    ink.y + ink.height > face->y + face->height - m)
                    fault(o, "\"" + label->text + "\" " + str(ink) + " within " +
                                 std::to_string(m) + " px of its card's edge " + str(*face));
            }
        }
        const ck::Rect& box = e.screenRect;
        if (ink.x < box.x - 1 || ink.y < box.y - 1 || ink.x + ink.width > box.x + box.width + 1 ||
            ink.y + ink.height > box.y + box.height + 1)
            fault(o, "\"" + label->text + "\" " + str(ink) + " overflows its box " + str(box));
        if (!isCue(o)) boxes.push_back({&o, ink});
    }
    for (std::size_t i = 0; i < boxes.size(); ++i)
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            if (isAncestor(a.object, b.object) || isAncestor(b.object, a.object)) continue;
            if (overlap(a.rect, b.rect))
                faults.push_back(a.object->name() + " " + str(a.rect) + " overlaps " +
                                 b.object->name() + " " + str(b.rect));
        }
    return faults;
}

void expectLaidOut(GameSession& s, const std::string& moment) {
    const ck::Vec2 own = s.ui().screenSize();
    auto check = [&](const Shape& shape, bool refit) {
        const std::vector<std::string> faults = layoutFaults(s, shape, refit);
        std::string all;
        for (const std::string& f : faults) all += "\n  " + f;
        EXPECT_TRUE(faults.empty()) << moment << " at " << shape.px.x << "x" << shape.px.y
                                    << (refit ? "" : " as laid out") << ":" << all;
    };
    check({own, own.x <= 360 ? 44.0f : 48.0f}, false);
    for (const Shape& shape : kShapes) check(shape, true);
    resize(s, own);
}

void tap(GameSession& s, const char* name) {
    const std::string why = s.tap(name);
    ASSERT_EQ(why, "") << name;
    s.advance(1.0f / 60);
}

void advanceUntilShown(GameSession& s, const char* panel, float maxSeconds) {
    for (float t = 0; t < maxSeconds && !session_test::shown(s, panel); t += 1.0f / 30)
        s.advance(1.0f / 30);
    ASSERT_TRUE(session_test::shown(s, panel)) << panel;
}

// Runs `check` with the session laid out for each of the seven shapes in turn.
void atEveryShape(GameSession& s, const std::function<void(const Shape&)>& check) {
    const ck::Vec2 own = s.ui().screenSize();
    for (const Shape& shape : kShapes) {
        resize(s, shape.px);
        SCOPED_TRACE(std::to_string(shape.px.x) + "x" + std::to_string(shape.px.y));
        check(shape);
    }
    resize(s, own);
}

std::optional<ck::Rect> rectOf(GameSession& s, const char* name) {
    const ck::Object* o = s.scene().findByName(name);
    return o ? s.ui().rectOnScreen(*o) : std::nullopt;
}

// The settings screen hides the menu whole: a shade of opaque pixels over all of the screen.
void expectOpaqueShade(GameSession& s, const char* name) {
    const ck::Object* o = s.scene().findByName(name);
    ASSERT_NE(o, nullptr) << name;
    const ck::Image* shade = o->get<ck::Image>();
    ASSERT_TRUE(shade && shade->enabled() && o->activeInHierarchy()) << name;
    EXPECT_EQ(shade->color.a, 1.0f) << name;
    ASSERT_TRUE(shade->sprite.texture) << name;
    EXPECT_EQ(shade->sprite.texture->pixel(0, 0).a, 255) << name;
    atEveryShape(s, [&](const Shape& shape) {
        const std::optional<ck::Rect> r = rectOf(s, name);
        ASSERT_TRUE(r.has_value());
        EXPECT_TRUE(r->x <= 0 && r->y <= 0 && r->x + r->width >= shape.px.x &&
                    r->y + r->height >= shape.px.y)
            << str(*r);
    });
}

// The menu's screens, from a session started on a screen of `px` pixels (the screens built after
// the canvas first laid itself out must take its shape too), from a saved game of `record`.
void walkMenuScreens(ck::Vec2 px, const GameData& record = {}) {
    SCOPED_TRACE("started at " + std::to_string(px.x) + "x" + std::to_string(px.y));
    SessionOptions o = session_test::quietSession(px);
    o.records = {{std::string(kGameDataKey), toJson(record)}};
    GameSession s(o);
    s.advance(1.0f / 60);
    expectLaidOut(s, "menu");
    tap(s, "Settings");
    expectLaidOut(s, "settings");
    expectOpaqueShade(s, "SettingsShade");
    tap(s, "SettingsBack");
    tap(s, "Shop");
    expectLaidOut(s, "shop, weapons");
    tap(s, "Wepons");
    expectLaidOut(s, "shop, castles");
    tap(s, "ShopBack");
    tap(s, "UpgradeFireRate");
    if (record.Coin >= 25) {  // bought: the card shows the level after
        expectLaidOut(s, "menu after a purchase");
        return;
    }
    ASSERT_TRUE(session_test::shown(s, "message"));  // 10 coins do not pay for it
    ASSERT_TRUE(session_test::shown(s, "MessageShortfall"));
    expectLaidOut(s, "message box");
}

TEST(Layout, MenuSettingsShopAndMessageFitEveryScreenShape) {
    walkMenuScreens({1080, 1920});
    walkMenuScreens({915, 412});
    // Every shop item for sale, with its price on its card, and upgrades part bought.
    GameData rich;
    rich.Coin = 100000;
    rich.WeaponUnlock = 3;
    rich.TowerUnlock = 2;
    rich.UnlockTurn = "F";
    walkMenuScreens({412, 915}, rich);
}

// The banner of the boss stays off the field's middle on a screen on its side: clear of the lane
// from the spawn box to the castle.
void expectBannerBesideTheLane(GameSession& s) {
    atEveryShape(s, [&](const Shape& shape) {
        if (shape.px.x <= shape.px.y) return;
        float x0 = shape.px.x, x1 = 0, y0 = shape.px.y, y1 = 0;
        for (ck::Vec3 p : {ck::Vec3{-3.5f, 2, 45.5f}, ck::Vec3{3.5f, 2, 45.5f}, ck::Vec3{-5, 0, 2},
                           ck::Vec3{5, 0, 2}, ck::Vec3{-5, 9.3f, 2}, ck::Vec3{5, 9.3f, 2}}) {
            const ck::Vec2 at = session_test::screenPoint(s, p);
            x0 = std::min(x0, at.x);
            x1 = std::max(x1, at.x);
            y0 = std::min(y0, at.y);
            y1 = std::max(y1, at.y);
        }
        const ck::Rect lane{x0, y0, x1 - x0, y1 - y0};
        const std::optional<ck::Rect> card = rectOf(s, "BossWarningCard");
        ASSERT_TRUE(card.has_value());
        EXPECT_FALSE(overlap(*card, lane)) << str(*card) << " over the lane " << str(lane);
    });
}

// "Paused" stays off the rage meter, which the pause shade lets show through.
void expectPausedClearOfTheRageMeter(GameSession& s) {
    atEveryShape(s, [&](const Shape& shape) {
        const std::optional<ck::Rect> meter = rectOf(s, "RageMeterBack");
        ASSERT_TRUE(meter.has_value());
        bool found = false;
        ck::Rect ink{};
        for (const ck::UiElement& e : s.ui().elements(false)) {
            if (e.object->name() != "PausedTitle") continue;
            const ck::TextLabel& label = *e.object->get<ck::TextLabel>();
            const float scale = e.canvas->scale(shape.px);
            ink = e.canvas->rectToScreen(
                ck::measureLabel(font(label.bold), label, e.canvasRect, scale).ink, shape.px);
            found = true;
        }
        ASSERT_TRUE(found);
        EXPECT_FALSE(overlap(ink, *meter)) << str(ink) << " over " << str(*meter);
    });
}

TEST(Layout, LevelPauseResultAndCardFitEveryScreenShape) {
    GameSession s(session_test::quietSession());
    s.advance(1.0f / 60);
    tap(s, "Play");
    for (int i = 0; i < 120; ++i) s.advance(1.0f / 60);
    expectLaidOut(s, "level");
    s.generator()->GenBoss();
    for (int i = 0; i < 30; ++i) s.advance(1.0f / 60);
    ASSERT_TRUE(session_test::shown(s, "BossWarning"));
    expectLaidOut(s, "the boss is coming");
    expectBannerBesideTheLane(s);
    for (int i = 0; i < 180; ++i) s.advance(1.0f / 60);
    ASSERT_TRUE(s.objects().feel.boss->marker->enabled());
    expectLaidOut(s, "the boss on the field");
    tap(s, "Pause");
    expectLaidOut(s, "pause");
    expectPausedClearOfTheRageMeter(s);
    tap(s, "Resume");
    advanceUntilShown(s, "result", 120);
    expectLaidOut(s, "result");
    // The interstitial card only shows in a window; shown here as a window would show it.
    ck::Object* card = s.objects().feel.interstitialCard.get();
    ASSERT_NE(card, nullptr);
    card->activate();
    expectLaidOut(s, "interstitial card");
}

TEST(Layout, AWonLevelsResultWithItsBonusPanelFitsEveryScreenShape) {
    GameSession s(session_test::quietSession());
    s.advance(1.0f / 60);
    tap(s, "Play");
    session_test::AimingPlayer player(s);
    for (int i = 0; i < 60 * 120 && !session_test::shown(s, "result"); ++i) {
        player.beforeFrame();
        s.advance(1.0f / 60);
    }
    ASSERT_TRUE(session_test::shown(s, "result"));
    ASSERT_EQ(s.gameManager()->lastLevelState, LevelState::Win);
    ASSERT_TRUE(session_test::shown(s, "extraBouns"));
    for (int i = 0; i < 30; ++i) s.advance(1.0f / 60);
    expectLaidOut(s, "a won level's result");
}

TEST(Layout, ResultWithAnUnlockFitsEveryScreenShape) {
    SessionOptions o = session_test::quietSession();
    GameData nearly;
    nearly.unlockAmount = 0.96f;  // any result completes the bar
    o.records = {{std::string(kGameDataKey), toJson(nearly)}};
    GameSession s(o);
    s.advance(1.0f / 60);
    tap(s, "Play");
    advanceUntilShown(s, "result", 120);
    for (int i = 0; i < 60; ++i) s.advance(1.0f / 60);
    expectLaidOut(s, "result with an unlock");
}

}  // namespace

// Moments that must read at a glance: the boss banner against what lies under it and the two
// screen borders (castle hit, rage) in every colour vision, the boss marked where it walks, damage
// numbers that land together stacked apart, and reduced motion (no shake, nothing flashing).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/castle/tower.h"
#include "game/enemies/boss.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_generator.h"
#include "game/feel/boss_cues.h"
#include "game/feel/castle_cues.h"
#include "game/feel/hit_cues.h"
#include "game/feel/rage_cues.h"
#include "game/feel/settings.h"
#include "game/flow/game_manager.h"
#include "game/scene/game_session.h"
#include "game/weapons/rage_system.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/render/sprite_display.h"
#include "platform/render/view_shake.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"
#include "tests/game/feel/colour_vision.h"
#include "tests/game/scene/session_player.h"

namespace {

using colour_vision::contrast;
using colour_vision::kVisions;
using colour_vision::luminance;
using session_test::quietSession;

constexpr float kFrame = 1.0f / 60;

using session_test::frames;
using session_test::startLevel;

// The boss banner card's red over a second after the boss is placed, the card shown throughout.
std::vector<float> bannerShades(GameSession& s) {
    s.generator()->GenBoss();
    std::vector<float> card;
    for (int i = 0; i < 60; ++i) {
        s.advance(kFrame);
        EXPECT_TRUE(s.objects().feel.boss->card->enabled());
        card.push_back(s.objects().feel.boss->card->color.r);
    }
    return card;
}

SessionOptions withReducedMotion() {
    SessionOptions o = quietSession();
    Settings still;
    still.reducedMotion = true;
    o.records = {{std::string(kSettingsKey), toJson(still)}};
    return o;
}

TEST(ReadableMoments, TheBossBannerReadsOnAnyFieldInEveryColourVision) {
    // Whatever the field shows under the card, from white sky to black shade, and at both ends of
    // the card's beat.
    const ck::Color grounds[] = {{1, 1, 1, 1},
                                 {0, 0, 0, 1},
                                 {0.55f, 0.8f, 0.45f, 1},
                                 {1, 0.2f, 0.2f, 1},
                                 {0.2f, 0.3f, 1, 1}};
    for (const auto& v : kVisions)
        for (ck::Color card : {BossCues::kCardLight, BossCues::kCardDark})
            for (ck::Color ground : grounds) {
                const ck::Color under = colour_vision::over(card, ground);
                EXPECT_GE(contrast(luminance(BossCues::kBannerText, v), luminance(under, v)), 4.5f)
                    << v.name << " over " << ground.r << "," << ground.g << "," << ground.b;
            }
    // And the banner shows on its card.
    GameSession s(quietSession());
    startLevel(s);
    s.generator()->GenBoss();
    s.advance(kFrame);
    const BossCues& cues = *s.objects().feel.boss;
    EXPECT_TRUE(cues.warning->enabled());
    EXPECT_TRUE(cues.card->enabled());
    EXPECT_EQ(cues.warning->object().parent(), &cues.card->object());
}

// The outermost pixel of a border picture at (x, y), and whether it is drawn there.
ck::Rgba8 texel(const ck::Image& image, int x, int y) {
    return image.sprite.texture->pixel(x, y);
}

TEST(ReadableMoments, TheCastleHitAndRageBordersDifferInShapeAndBrightnessInEveryColourVision) {
    GameSession s(quietSession());
    const ck::Image& castle = *s.objects().feel.castle->edge;
    const ck::Image& rage = *s.objects().feel.rage->border;
    const int w = castle.sprite.texture->width(), h = castle.sprite.texture->height();
    // Shape: the castle's glow rises from the foot; rage's runs round the top as well.
    EXPECT_EQ(texel(castle, w / 2, 0).a, 0);
    EXPECT_GT(texel(rage, w / 2, 0).a, 128);
    EXPECT_GT(texel(castle, w / 2, h - 1).a, 128);
    EXPECT_GT(texel(castle, 0, h / 2).a, 128);
    // Brightness: apart in every vision, so hue is not the only difference.
    const ck::Rgba8 c = texel(castle, w / 2, h - 1), r = texel(rage, w / 2, h - 1);
    for (const auto& v : kVisions)
        EXPECT_GE(contrast(luminance(c, v), luminance(r, v)), 2.0f) << v.name;
}

TEST(ReadableMoments, TheBossIsMarkedWhereItWalks) {
    GameSession s(quietSession());
    startLevel(s);
    const BossCues& cues = *s.objects().feel.boss;
    EXPECT_FALSE(cues.marker->enabled());
    s.generator()->GenBoss();
    frames(s, 30);
    EXPECT_FALSE(cues.marker->enabled());  // the banner says it first
    frames(s, 150);
    Enemy* boss = nullptr;
    for (Enemy* e : session_test::liveEnemies(s))
        if (e->isBoss || dynamic_cast<Boss*>(e)) boss = e;
    ASSERT_NE(boss, nullptr);
    ASSERT_TRUE(cues.marker->enabled());
    const auto rect = s.ui().rectOnScreen(cues.marker->object());
    ASSERT_TRUE(rect);
    const ck::Vec2 at = session_test::screenPoint(s, boss->object().position());
    // Over the boss, a little above: its foot point is the marker's bottom centre.
    EXPECT_NEAR(rect->center().x, at.x, 2);
    EXPECT_LT(rect->y + rect->height, at.y);
    EXPECT_GE(rect->width, 16);
    frames(s, 600);  // as it walks, the marker goes with it
    ASSERT_TRUE(cues.marker->enabled());
    const ck::Vec2 later = session_test::screenPoint(s, boss->object().position());
    EXPECT_NEAR(s.ui().rectOnScreen(cues.marker->object())->center().x, later.x, 2);
    boss->Hit(boss->type, 1e9f);
    frames(s, 2);
    EXPECT_FALSE(cues.marker->enabled());
}

TEST(ReadableMoments, DamageNumbersThatLandTogetherStackApart) {
    SessionOptions o = quietSession();
    Settings numbers;
    numbers.damageNumbers = true;
    o.records = {{std::string(kSettingsKey), toJson(numbers)}};
    GameSession s(o);
    startLevel(s);
    Enemy* walker = session_test::spawnWalker(s, bulletType::Red, {0, 0, 20});
    ASSERT_NE(walker, nullptr);
    walker->Hit(bulletType::Red, 0.25f);
    walker->Hit(bulletType::Red, 0.25f);
    walker->Hit(bulletType::Red, 0.25f);
    s.advance(kFrame);
    std::vector<ck::Rect> shown;
    for (const HitCues::Slot& slot : s.objects().feel.hits->slots)
        if (slot.number->enabled())
            if (auto r = s.ui().rectOnScreen(slot.number->object())) shown.push_back(*r);
    ASSERT_EQ(shown.size(), 3u);
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const float dy = std::abs(shown[i].y - shown[j].y);
            EXPECT_GE(dy, shown[i].height - 0.01f) << i << " and " << j << " overlap";
        }
}

TEST(ReadableMoments, ReducedMotionNeitherShakesNorFlashes) {
    GameSession s(withReducedMotion());
    startLevel(s);
    const CastleCues& castle = *s.objects().feel.castle;
    const ck::ViewShake& shake = *s.scene().system<ck::ViewShake>();
    s.tower()->GetDamage(5);
    std::vector<float> edge;
    for (int i = 0; i < 20; ++i) {
        s.advance(kFrame);
        EXPECT_FALSE(shake.active());
        ASSERT_TRUE(castle.edge->enabled());
        edge.push_back(castle.edge->color.a);
    }
    EXPECT_EQ(*std::min_element(edge.begin(), edge.end()),
              *std::max_element(edge.begin(), edge.end()));

    RageSystem& rage = *s.rageSystem();
    for (int i = 0; i < 20 && !s.gameManager()->isRageActive; ++i) rage.ChangeRageValue(+1);
    ASSERT_TRUE(s.gameManager()->isRageActive);
    std::vector<float> border;
    for (int i = 0; i < 60; ++i) {
        s.advance(kFrame);
        ASSERT_TRUE(s.objects().feel.rage->border->enabled());
        border.push_back(s.objects().feel.rage->border->color.a);
    }
    EXPECT_EQ(*std::min_element(border.begin(), border.end()),
              *std::max_element(border.begin(), border.end()));

    // A counted hit shows its ring but no white flash.
    Enemy* walker = session_test::spawnWalker(s, bulletType::Blue, {0, 0, 20});
    ASSERT_NE(walker, nullptr);
    walker->Hit(bulletType::Blue, 0.25f);
    s.advance(kFrame);
    int rings = 0, flashes = 0;
    for (const HitCues::Slot& slot : s.objects().feel.hits->slots) {
        rings += slot.ring->enabled() ? 1 : 0;
        flashes += slot.flash->enabled() ? 1 : 0;
    }
    EXPECT_GE(rings, 1);
    EXPECT_EQ(flashes, 0);

    const std::vector<float> card = bannerShades(s);
    EXPECT_EQ(*std::min_element(card.begin(), card.end()),
              *std::max_element(card.begin(), card.end()));
}

// The same moments without reduced motion do move: the checks above can fail.
TEST(ReadableMoments, WithoutReducedMotionAHitShakesAndTheBannerBeats) {
    GameSession s(quietSession());
    startLevel(s);
    s.tower()->GetDamage(5);
    s.advance(kFrame);
    EXPECT_TRUE(s.scene().system<ck::ViewShake>()->active());
    const std::vector<float> card = bannerShades(s);
    EXPECT_GT(
        *std::max_element(card.begin(), card.end()) - *std::min_element(card.begin(), card.end()),
        0.1f);
}

}  // namespace

namespace {

// The screen pixels across of the colour mark over `walker`.
float markPixels(GameSession& s, const Enemy& walker) {
    const ck::Object* mark = walker.object().findChild("ColourMark");  // over the body's head
    EXPECT_NE(mark, nullptr);
    if (!mark) return 0;
    const auto* d = mark->get<ck::SpriteDisplay>();
    EXPECT_TRUE(d && d->enabled());
    if (!d) return 0;
    const ck::Vec3 at = mark->position();
    const ck::Vec2 a = session_test::screenPoint(s, at);
    const ck::Vec2 b = session_test::screenPoint(s, at + ck::Vec3{d->size.x, 0, 0});
    return std::abs(b.x - a.x);
}

TEST(ReadableMoments, ColourMarksAreNeverDrawnUnder16PixelsAcross) {
    for (ck::Vec2 px : {ck::Vec2{360, 640}, ck::Vec2{915, 412}, ck::Vec2{1080, 1920}}) {
        SCOPED_TRACE(std::to_string(px.x) + "x" + std::to_string(px.y));
        GameSession s(quietSession(px));
        startLevel(s);
        Enemy* far = session_test::spawnWalker(s, bulletType::Red, {0, 0, 44});
        Enemy* near = session_test::spawnWalker(s, bulletType::Blue, {2, 0, 8});
        ASSERT_TRUE(far && near);
        frames(s, 3);
        EXPECT_GE(markPixels(s, *far), 15.5f);
        EXPECT_GE(markPixels(s, *near), 15.5f);
    }
}

}  // namespace

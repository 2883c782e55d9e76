// What the screens tell a player, headless: the unlock notice and the bonus panel's look on the
// result screen, the reward shown against the coins paid, the unit counter's caption, and the
// shop's back button and tabs on tall windows. Only looks: the rules' labels keep their texts.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/castle/tower.h"
#include "game/core/game_data.h"
#include "game/enemies/enemy_generator.h"
#include "game/enemies/pool_manager.h"
#include "game/feel/result_looks.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/scene/game_session.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"
#include "tests/game/scene/session_player.h"

namespace {

using session_test::shown;

constexpr float kFrame = 1.0f / 60;

using session_test::quietSession;

std::string text(GameSession& s, const char* label) {
    ck::Object* o = s.scene().findByName(label);
    const ck::TextLabel* t = o ? o->get<ck::TextLabel>() : nullptr;
    return t ? t->text : "<none>";
}

void frames(GameSession& s, int n) {
    for (int i = 0; i < n; ++i) s.advance(kFrame);
}

GameData record(GameSession& s) {
    return s.gameManager()->_levelManager->GetGameData();
}

void store(GameSession& s, const GameData& d) {
    s.gameManager()->_levelManager->SetGameData(d);
}

// Plays a level to its end: won (the boss out and dead, `kills` killed) or lost.
void finishLevel(GameSession& s, bool win, int kills = 3) {
    ASSERT_EQ(s.tap("Play"), "");
    frames(s, 2);
    GameManager& gm = *s.gameManager();
    if (win) {
        s.generator()->bossGenerated = true;
        gm.enemyCount = 0;
        gm.enemyKilled = kills;
    } else {
        gm.enemyKilled = kills;
        s.tower()->GetDamage(1e9f);
    }
    frames(s, 3);
    ASSERT_TRUE(shown(s, "result"));
}

TEST(UnlockNotice, AnUnlockSaysUnlockedNamesTheItemAndPointsToTheShop) {
    struct Case {
        const char* turn;
        int towers, weapons;
        const char* item;
        const char* ruleName;  // what the rules leave in unlockStaffName
        const char* shopCard;  // the card of the shop that sells it
    };
    // Each weapon by one name, on the result screen and on its shop card.
    for (const Case& c : {Case{"T", 0, 0, "Stone Castle", "Stone Castle", "ShopCastle1Name"},
                          Case{"W", 1, 0, "Rocket Launcher", "Rocket Launcher", "ShopWeapon1Name"},
                          Case{"T", 1, 1, "Iron Castle", "Iron Castle", "ShopCastle2Name"},
                          Case{"W", 2, 1, "Tesla", "Tesla", "ShopWeapon2Name"},
                          // The last unlock: the rules write "--"; the notice still names it.
                          Case{"W", 2, 2, "Twin Gun", "--", "ShopWeapon3Name"}}) {
        SCOPED_TRACE(c.item);
        GameSession s(quietSession());
        frames(s, 1);
        GameData d;
        d.UnlockTurn = c.turn;
        d.TowerUnlock = c.towers;
        d.WeaponUnlock = c.weapons;
        d.unlockAmount = 0.95f;
        store(s, d);
        finishLevel(s, true);
        EXPECT_EQ(record(s).unlockAmount, 0.0f) << "the result step unlocked";
        EXPECT_TRUE(shown(s, "UnlockedBanner"));
        EXPECT_EQ(text(s, "UnlockedBannerText"), "Unlocked!");
        EXPECT_TRUE(shown(s, "UnlockedHint"));
        EXPECT_EQ(text(s, "UnlockedHintText"), std::string(c.item) + ": in the Shop now");
        EXPECT_EQ(text(s, "unlockStaffName"), c.ruleName);
        EXPECT_EQ(text(s, c.shopCard), c.item);
        EXPECT_TRUE(shown(s, "UnlockBar")) << "the item's picture";

        // The next result, without an unlock, shows no notice.
        ASSERT_EQ(s.tap("Continue"), "");
        frames(s, 2);
        finishLevel(s, false);
        EXPECT_FALSE(shown(s, "UnlockedBanner"));
        EXPECT_FALSE(shown(s, "UnlockedHint"));
    }
}

TEST(UnlockNotice, NoUnlockNoNotice) {
    GameSession s(quietSession());
    frames(s, 1);
    finishLevel(s, true);
    EXPECT_GT(record(s).unlockAmount, 0.0f);
    EXPECT_FALSE(shown(s, "UnlockedBanner"));
    EXPECT_FALSE(shown(s, "UnlockedHint"));
}

TEST(BonusPanelLook, SaysThereIsNothingToCollectUntilItsButtonShows) {
    GameSession s(quietSession());
    frames(s, 1);
    finishLevel(s, true);
    ASSERT_TRUE(shown(s, "extraBouns"));
    ASSERT_FALSE(shown(s, "extraBounsBTN"));
    EXPECT_TRUE(shown(s, "ExtraBonusNote"));
    EXPECT_EQ(text(s, "ExtraBonusNote"), kNothingToCollect);
    EXPECT_EQ(text(s, "ExtraBonusText"), "Bonus") << "the scene's own text is left alone";
    const ck::Image* card = s.scene().findByName("extraBouns")->get<ck::Image>();
    EXPECT_LT(card->color.r, 1.0f) << "dimmed";
    EXPECT_EQ(card->color.a, 1.0f) << "the field does not show through";

    s.scene().findByName("extraBounsBTN")->activate();
    frames(s, 1);
    EXPECT_FALSE(shown(s, "ExtraBonusNote"));
    EXPECT_EQ(card->color.r, 1.0f);
}

TEST(ResultReward, TheRewardShownIsTheRewardPaid) {
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "won" : "lost");
        GameSession s(quietSession());
        frames(s, 1);
        const int before = record(s).Coin;
        finishLevel(s, win, 5);
        const int paid = record(s).Coin - before;
        EXPECT_GT(paid, 0);
        EXPECT_EQ(text(s, "coinCollectableBTN"), std::to_string(paid));
        EXPECT_EQ(text(s, "coinTXT"), std::to_string(record(s).Coin));
    }
}

TEST(UnitCounter, HasACaptionBesideTheCount) {
    GameSession s(quietSession());
    frames(s, 1);
    ASSERT_EQ(s.tap("Play"), "");
    frames(s, 30);
    EXPECT_TRUE(shown(s, "UnitCountCaption"));
    EXPECT_EQ(text(s, "UnitCountCaption"), "Spawned");
    EXPECT_EQ(text(s, "UnitCount"), std::to_string(s.objects().flow.poolManager->spawnedUnits));
    const auto caption = s.ui().rectOnScreen(*s.scene().findByName("UnitCountCaption"));
    const auto count = s.ui().rectOnScreen(*s.scene().findByName("UnitCount"));
    ASSERT_TRUE(caption && count);
    EXPECT_LE(caption->x + caption->width, count->x) << "side by side, not over each other";
    EXPECT_NEAR(caption->y, count->y, 1);
}

// On a tall window the shop keeps its layout: the back button and the tabs stand where they do on
// a phone's screen relative to the shop's contents (in canvas units), and on the window.
TEST(ShopLayout, BackAndTabsStayInPlaceOnTallWindows) {
    struct Placed {
        ck::Rect back, weapons, castles;
    };
    auto placed = [](ck::Vec2 screen) {
        GameSession s(quietSession(screen));
        frames(s, 1);
        EXPECT_EQ(s.tap("Shop"), "");
        frames(s, 2);
        const ck::UiInput& ui = s.ui();
        auto rect = [&](const char* name) {
            ck::Object* o = s.scene().findByName(name);
            auto r = o ? ui.rectOnScreen(*o) : std::nullopt;
            EXPECT_TRUE(r.has_value()) << name;
            return r.value_or(ck::Rect{});
        };
        // Relative to the shop's preview picture, in units of the shop screen's width.
        const ck::Rect shop = rect("shop");
        auto rel = [&](ck::Rect r) {
            EXPECT_GE(r.y, 0) << "on the window";
            EXPECT_LE(r.y + r.height, screen.y) << "on the window";
            const float k = 1080 / shop.width;
            return ck::Rect{(r.x - shop.x) * k, (r.y - shop.y) * k, r.width * k, r.height * k};
        };
        return Placed{rel(rect("ShopBack")), rel(rect("Wepons")), rel(rect("Guns"))};
    };
    const Placed phone = placed({540, 960});
    for (ck::Vec2 tall : {ck::Vec2{540, 1300}, ck::Vec2{1080, 2600}, ck::Vec2{400, 1200}}) {
        SCOPED_TRACE(std::to_string(tall.x) + "x" + std::to_string(tall.y));
        const Placed p = placed(tall);
        for (auto [a, b] : {std::pair{phone.back, p.back}, std::pair{phone.weapons, p.weapons},
                            std::pair{phone.castles, p.castles}}) {
            EXPECT_NEAR(a.x, b.x, 2);
            EXPECT_NEAR(a.y, b.y, 2);
            EXPECT_NEAR(a.width, b.width, 2);
        }
    }
}

}  // namespace

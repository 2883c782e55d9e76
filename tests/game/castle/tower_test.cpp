// The castle: hit points against baseHP with upgrade levels, the bar, the loss at exactly 0 and the
// instant restore, the skin from the save (including ids that are not castles), colours, and the
// castle upgrade button's labels.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/sprite_display.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "tests/game/flow/flow_scene.h"

namespace {

using flow_test::FlowScene;
using flow_test::Options;

// A fresh scene whose castle upgrade track stands at the given level; the base of 100 makes hit
// points read as percentages of baseHP.
Options castleAt(int level, float baseHP = 100) {
    Options o;
    o.castleLevel = level;
    o.values.castleBaseHP = baseHP;
    return o;
}

float bar(const FlowScene& s) {
    return s.flow.castleHealth->fillAmount();
}

TEST(Tower, FullHitPointsGrowWithTheCastleTrack) {
    // Each level adds a fifth of the base: level 1 gives 100 + 20 = 120, level 5 gives 200 and
    // level 10 gives 300.
    const std::vector<std::pair<int, float>> cases = {{0, 100}, {1, 120}, {5, 200}, {10, 300}};
    for (auto [level, full] : cases) {
        FlowScene s(castleAt(level));
        EXPECT_EQ(s.tower().currentHp, 0.0f) << "empty until the first level start";
        s.ui().Play();
        EXPECT_FLOAT_EQ(s.tower().currentHp, full) << "level " << level;
        // The bar divides by the base and not by the upgraded total, so 300 / 100 is held at 1.
        EXPECT_EQ(bar(s), 1.0f);
    }
}

TEST(Tower, BarIsHitPointsOverBaseHpSoUpgradesKeepItFull) {
    FlowScene s(castleAt(5));
    s.ui().Play();
    s.tower().GetDamage(30);
    EXPECT_EQ(s.tower().currentHp, 170.0f);
    EXPECT_EQ(bar(s), 1.0f) << "170 / 100 is held at a full bar";
    // 170 - 80 = 90 is the first value below the base of 100, so only now does the bar start to
    // drop.
    s.tower().GetDamage(80);
    EXPECT_EQ(s.tower().currentHp, 90.0f);
    EXPECT_FLOAT_EQ(bar(s), 0.9f);

    FlowScene plain(castleAt(0));
    plain.ui().Play();
    plain.tower().GetDamage(30);
    EXPECT_FLOAT_EQ(bar(plain), 0.7f);
    EXPECT_TRUE(plain.gm().PlayTime());
}

TEST(Tower, HitToExactlyZeroLosesAndRestoresAtOnce) {
    FlowScene s(castleAt(0));
    s.ui().Play();
    // 60 and then 40 add up to exactly the 100 hit points, so the second hit lands on 0 without
    // going below it.
    s.tower().GetDamage(60);
    ASSERT_TRUE(s.gm().PlayTime());
    s.tower().GetDamage(40);
    EXPECT_FALSE(s.gm().PlayTime());
    EXPECT_EQ(s.gm().lastLevelState, LevelState::Lose);
    EXPECT_EQ(s.flow.levelStateInResultMenu->text, "Lose!");
    // Read straight after the hit with no frame in between: the refill is part of GetDamage's own
    // work, so 0 is never seen from outside.
    EXPECT_EQ(s.tower().currentHp, 100.0f);
    EXPECT_EQ(bar(s), 1.0f);
    // The next hit starts from full hit points and reports nothing.
    const int coins = s.record().Coin;
    // The coins were noted after the loss, so a second loss reported by this hit would show up as
    // a change.
    s.tower().GetDamage(40);
    EXPECT_EQ(s.tower().currentHp, 60.0f);
    EXPECT_EQ(s.record().Coin, coins);
}

TEST(Tower, HitJustAboveZeroDoesNotLose) {
    FlowScene s(castleAt(0));
    s.ui().Play();
    // Leaves 0.5 hit points; the loss must not come from rounding down to 0.
    s.tower().GetDamage(99.5f);
    EXPECT_TRUE(s.gm().PlayTime());
    EXPECT_FALSE(s.flow.result->activeSelf());
}

TEST(Tower, ShowsTheSavedSkin) {
    struct Case {
        std::int32_t saved;
        int shown;
        bool warned;
    };
    // The skins are 0 to 2, so 3 is the first id past the end. Ids outside the range fall back to
    // skin 0 with a warning.
    const Case cases[] = {
        {0, 0, false}, {2, 2, false}, {3, 0, true}, {-1, 0, true}, {INT32_MAX, 0, true}};
    for (const Case& c : cases) {
        Options o;
        o.record.selectedTower = c.saved;
        FlowScene s(o);
        // The raw saved text is kept for comparison, because the fallback applies only to what is
        // shown; the odd id must stay in the save.
        const std::string stored = s.store->get("GameData", "");
        for (int id = 0; id < 3; ++id) {
            EXPECT_EQ(s.tower().towers[id]->activeSelf(), id == c.shown)
                << c.saved << " skin " << id;
        }
        EXPECT_EQ(s.tower().currentTower, c.shown);
        EXPECT_EQ(s.log->contains(ck::LogLevel::Warning, "not a castle"), c.warned) << c.saved;
        EXPECT_EQ(s.store->get("GameData", ""), stored) << "the save is not rewritten";
        EXPECT_EQ(s.record().selectedTower, c.saved);
    }
}

TEST(Tower, ChangeSkinShowsTheNewSkinInTheCurrentAmmunitionColour) {
    struct Case {
        int from, to;
        bulletType ammo;
    };
    // Each skin was last painted in the other colour, or not at all since it was hidden.
    const Case cases[] = {{0, 1, bulletType::Red}, {0, 1, bulletType::Blue},
                          {0, 2, bulletType::Red}, {1, 2, bulletType::Blue},
                          {2, 0, bulletType::Red}, {1, 0, bulletType::Blue},
                          {1, 1, bulletType::Red}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        FlowScene s;
        Tower& tower = s.tower();
        const bulletType other = c.ammo == bulletType::Red ? bulletType::Blue : bulletType::Red;
        // Shows the target skin, paints it in the other colour and then puts it away, so it holds
        // the wrong picture when it is picked again. In the 1 to 1 row it stays on show, and
        // picking it again must still repaint it.
        tower.ChangeSkin(c.to);
        tower.ChangeColor(other);
        tower.ChangeSkin(c.from);
        // Set directly and not through ChangeCurrentBullet, so nothing is repainted before
        // ChangeSkin does it.
        s.ui().currentBullet = c.ammo;

        tower.ChangeSkin(c.to);
        EXPECT_EQ(tower.currentTower, c.to);
        for (int id = 0; id < 3; ++id) EXPECT_EQ(tower.towers[id]->activeSelf(), id == c.to) << id;
        const auto& pictures = c.ammo == bulletType::Red ? tower.redTowers : tower.blueTowers;
        EXPECT_EQ(tower.towers[c.to]->get<ck::SpriteDisplay>()->sprite, pictures[c.to]);
        // The crown is a child of castle 0, so only that skin has a second picture to keep in
        // step.
        if (c.to == 0) {
            EXPECT_EQ(tower.towers[0]->child(0).get<ck::SpriteDisplay>()->sprite,
                      c.ammo == bulletType::Red ? tower.redTaj : tower.blueTaj)
                << "the crown too";
        }
        EXPECT_EQ(s.ui().currentBullet, c.ammo) << "the ammunition itself is not changed";
    }
}

TEST(Tower, ChangeSkinToANonCastleChangesNothing) {
    FlowScene s;
    s.tower().ChangeSkin(1);
    // A copy and not a reference, so the comparison at the end is against the picture from before
    // the call.
    const ck::Sprite shown = s.tower().towers[1]->get<ck::SpriteDisplay>()->sprite;
    s.tower().ChangeSkin(9);
    EXPECT_EQ(s.tower().currentTower, 1);
    EXPECT_TRUE(s.tower().towers[1]->activeSelf());
    EXPECT_EQ(s.tower().towers[1]->get<ck::SpriteDisplay>()->sprite, shown);
}

TEST(Tower, ColourOfAnotherCastleLeavesTheCrownAlone) {
    FlowScene s;
    s.tower().ChangeColor(bulletType::Red);
    ck::SpriteDisplay& crown = *s.tower().towers[0]->child(0).get<ck::SpriteDisplay>();
    EXPECT_EQ(crown.sprite, s.tower().redTaj);
    EXPECT_EQ(s.tower().towers[0]->get<ck::SpriteDisplay>()->sprite, s.tower().redTowers[0]);
    s.tower().ChangeSkin(2);
    // Taken after castle 0 was hidden, so the check covers only what the next ChangeColor does:
    // castle 2 turns blue while castle 0 and its crown stay red.
    const ck::Sprite castle0 = s.tower().towers[0]->get<ck::SpriteDisplay>()->sprite;
    s.tower().ChangeColor(bulletType::Blue);
    EXPECT_EQ(s.tower().towers[2]->get<ck::SpriteDisplay>()->sprite, s.tower().blueTowers[2]);
    EXPECT_EQ(crown.sprite, s.tower().redTaj);
    EXPECT_EQ(s.tower().towers[0]->get<ck::SpriteDisplay>()->sprite, castle0);
}

TEST(Tower, UpgradeButtonIsLabelledOnActivation) {
    // No level is started here, so the labels must come from activation alone. At level 3 the
    // button offers the next level, 4, with its cost.
    FlowScene s(castleAt(3));
    ck::Object& b = s.flow.upgradeCastle->object();
    EXPECT_EQ(s.tower().upGradeCost, 560);
    EXPECT_EQ(b.child(1).get<ck::TextLabel>()->text, "Lvl4");
    EXPECT_EQ(b.child(2).get<ck::TextLabel>()->text, "560");
    EXPECT_TRUE(s.flow.upgradeCastle->interactable);

    // Level 10 is the top of the track: there is no next level to price, so the cost is blank and
    // the button is switched off.
    FlowScene top(castleAt(10));
    ck::Object& m = top.flow.upgradeCastle->object();
    EXPECT_EQ(m.child(1).get<ck::TextLabel>()->text, "Max");
    EXPECT_EQ(m.child(2).get<ck::TextLabel>()->text, "");
    EXPECT_FALSE(top.flow.upgradeCastle->interactable);
}

TEST(Tower, ColliderIsTaggedForTheEnemies) {
    FlowScene s;
    EXPECT_EQ(s.flow.castle->tag(), "Tower");
    // The lookup must return the castle object itself, not another object carrying the same tag.
    EXPECT_EQ(s.scene.findByTag("Tower"), s.flow.castle.get());
}

}  // namespace

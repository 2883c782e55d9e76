// A whole lost level, headless, as the player plays it: the Play control starts it, attackers
// placed by the test wear the castle down through GetDamage, the level-end subscribers run in
// their order inside the fatal hit, the result panel says "Lose!", the save holds the reward, and
// Continue returns to the menu with the same level.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "tests/game/flow/flow_scene.h"

namespace {

using flow_test::FlowScene;

// What each level-end subscriber saw when it ran.
struct Seen {
    std::string who;
    bool resultShown;
    int savedCoins;
};

// Stands in for a level-end listener that subscribes on activation (like the enemies).
class EndProbe : public ck::Cloneable<EndProbe> {
public:
    std::string name;
    std::vector<Seen>* seen = nullptr;
    ck::Ref<ck::Object> result;

    void onActivate() override {
        GameManager::instance->_levelManager->OnEnd.subscribe(*this, &EndProbe::OnEnd);
    }
    void OnEnd(LevelState) {
        seen->push_back(
            {name, result->activeSelf(), GameManager::instance->_levelManager->GetGameData().Coin});
    }
};

// Hits the castle at a fixed cadence while play is on and leaves the field at the level end.
class Attacker : public ck::Cloneable<Attacker> {
public:
    float damage = 10;
    float every = 1;
    int hits = 0;

    void onActivate() override {
        GameManager::instance->_levelManager->OnEnd.subscribe(*this, &Attacker::OnEnd);
    }
    void onDeactivate() override {
        GameManager::instance->_levelManager->OnEnd.unsubscribe(*this, &Attacker::OnEnd);
    }
    void onFrame() override {
        if (!GameManager::instance->PlayTime()) return;
        timer_ += scene().clock().deltaTime;
        if (timer_ >= every) {
            timer_ = 0;
            ++hits;
            GameManager::instance->_tower->GetDamage(damage);
        }
    }
    void OnEnd(LevelState) { object().deactivate(); }

private:
    float timer_ = 0;
};

TEST(LostLevel, PlayedThroughTheScreens) {
    flow_test::Options o;
    o.record.Lvl = 3;
    o.record.Coin = 50;
    std::vector<Seen> seen;
    // A listener subscribed before the screens' first frame runs before them; one subscribed
    // later runs after them.
    o.beforeFirstFrame = [&seen](FlowScene& scene) {
        ck::Object& early = scene.scene.createObject("EarlyProbe", nullptr, false);
        EndProbe& probe = early.add<EndProbe>();
        probe.name = "early";
        probe.seen = &seen;
        probe.result = scene.flow.result;
        early.activate();
    };
    FlowScene s(o);

    EXPECT_TRUE(s.flow.menu->activeSelf());
    ASSERT_EQ(s.input.tapButton("Play"), "");
    EXPECT_FALSE(s.flow.menu->activeSelf());
    EXPECT_TRUE(s.flow.play->activeSelf());
    EXPECT_TRUE(s.gm().PlayTime());
    EXPECT_EQ(s.levels().levelTarget, 38.0f);

    std::vector<Attacker*> attackers;
    for (int i = 0; i < 2; ++i) {
        ck::Object& a = s.scene.createObject("Attacker" + std::to_string(i));
        attackers.push_back(&a.add<Attacker>());
    }
    s.gm().enemyKilled = 3;  // as if three enemies had died on the way

    // Two attackers of 10 a second each take the 100 hit points in 5 s.
    s.frames(19);
    EXPECT_TRUE(s.gm().PlayTime());
    EXPECT_FLOAT_EQ(s.flow.castleHealth->fillAmount(), 0.2f);

    ck::Object& late = s.scene.createObject("LateProbe", nullptr, false);
    EndProbe& last = late.add<EndProbe>();
    last.name = "late";
    last.seen = &seen;
    last.result = s.flow.result;
    late.activate();

    s.frame();
    ASSERT_FALSE(s.gm().PlayTime());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].who, "early");
    EXPECT_FALSE(seen[0].resultShown);
    EXPECT_EQ(seen[0].savedCoins, 50);
    EXPECT_EQ(seen[1].who, "late");
    EXPECT_TRUE(seen[1].resultShown) << "the screens ran before the later listener";
    EXPECT_EQ(seen[1].savedCoins, 62) << "the reward was saved inside the screens' handler";
    for (Attacker* a : attackers) EXPECT_FALSE(a->object().activeSelf()) << "attackers left";
    EXPECT_EQ(attackers[0]->hits + attackers[1]->hits, 10);

    EXPECT_TRUE(s.flow.result->activeSelf());
    EXPECT_FALSE(s.flow.play->activeSelf());
    EXPECT_EQ(s.flow.levelStateInResultMenu->text, "Lose!");
    EXPECT_EQ(s.flow.coinCollectableBTN->text, "12");
    EXPECT_EQ(s.record().Coin, 62);
    EXPECT_EQ(s.flow.coinTXT->text, "62");
    EXPECT_EQ(s.tower().currentHp, 100.0f);

    // Nothing more happens on the result screen.
    const float timer = s.levels().timer;
    s.frames(20);
    EXPECT_EQ(s.levels().timer, timer);
    EXPECT_EQ(s.record().Coin, 62);

    ASSERT_EQ(s.input.tapButton("Continue"), "");
    EXPECT_FALSE(s.flow.result->activeSelf());
    EXPECT_TRUE(s.flow.menu->activeSelf());
    EXPECT_EQ(s.record().Lvl, 3);
    EXPECT_EQ(s.flow.lvlTXT->text, "LVL3");
}

}  // namespace

// Boss: heal on wrong-colour hits outside rage mode, the health bar, one vibration per hit and the
// weaker death kick.
#include <gtest/gtest.h>

#include "platform/physics/rigid_body.h"
#include "tests/game/enemies/enemy_scene.h"

namespace {

using enemy_test::EnemyScene;
using enemy_test::Options;

// Hits a boss in a scene without other enemies and reads its health, bar, vibration and the rage
// meter. Each test starts with a red boss of 100 health, spawned from a template built by the
// fixture. Hits of its own colour take health and add a quarter to the meter; other colours give
// health back and empty the meter, until a full meter starts rage and they do damage too. Most
// tests call Hit directly, but the death kick is checked from inside a physics step.
class BossTest : public testing::Test {
protected:
    // Static because it is called in the constructor's initialiser list, before any member exists.
    static Options options() {
        Options o;
        o.withEnemies = false;
        o.rageStep = 0.25f;
        return o;
    }
    BossTest() : s(options()) {
        s.play();
        EnemyTemplateValues v = kBossValues;
        v.hp = 100;
        tmpl = buildBossTemplate(s.scene, "BigBoss", bulletType::Red, v).ref();
        // The cast gives null if the spawned object is no Boss, which the first test checks.
        boss = dynamic_cast<Boss*>(&s.spawn(tmpl, {0, 0, 30}));
    }
    float bar() const { return boss->healthBar->fillAmount(); }
    int pulses() const { return s.vibration->pulses(); }

    // Declared first, so the scene is built before the template reference and destroyed after it.
    EnemyScene s;
    ck::Ref<ck::Object> tmpl;
    Boss* boss = nullptr;
};

TEST_F(BossTest, ActivationFillsTheBar) {
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(bar(), 1.0f);
    EXPECT_EQ(boss->myHealth, 100.0f);
}

TEST_F(BossTest, ANewAndAReusedBossBothComeOnWithAFullBar) {
    // The bar lives on a child of the boss's root, activated after the body; the body's activation
    // must still find it shown.
    struct Case {
        const char* what;
        bool reused;
    };
    // The order of the cases matters: the second kills and respawns the boss the first one left
    // behind. That boss is blue, which is why the hits use its own type instead of a fixed colour.
    for (const Case c : {Case{"a new boss from a template whose bar reads 0.3", false},
                         Case{"the boss that died, back from the pool", true}}) {
        SCOPED_TRACE(c.what);
        Boss* first = boss;
        if (c.reused) {
            first->Hit(first->type, 100);
            ASSERT_EQ(bar(), 0.0f);
            // Waits for the dead boss to go back to the pool; the next spawn must then return the
            // same object.
            s.runSeconds(4.5f);
            ASSERT_FALSE(first->object().activeInHierarchy()) << "back in the pool";
        } else {
            EnemyTemplateValues v = kBossValues;
            v.hp = 100;
            ck::Object& other = buildBossTemplate(s.scene, "OtherBoss", bulletType::Blue, v);
            // A clone that merely copied its template would show 0.3, so a full bar proves that
            // activation refills it.
            other.child(0).get<Boss>()->healthBar->setFillAmount(0.3f);
            tmpl = other.ref();
        }
        boss = dynamic_cast<Boss*>(&s.spawn(tmpl, {0, 0, 30}));
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss == first, c.reused);
        EXPECT_EQ(boss->myHealth, 100.0f);
        EXPECT_TRUE(boss->healthBar->isActive());
        EXPECT_EQ(bar(), 1.0f);
        // The first hit then shows the rest, as before.
        boss->Hit(boss->type, 20);
        EXPECT_FLOAT_EQ(bar(), 0.8f);
    }
}

TEST_F(BossTest, OwnColourDamagesAndShowsTheRest) {
    boss->Hit(bulletType::Red, 25);
    EXPECT_EQ(boss->myHealth, 75.0f);
    EXPECT_FLOAT_EQ(bar(), 0.75f);
    EXPECT_EQ(pulses(), 1);
}

TEST_F(BossTest, OtherColourHealsUpToFullAndDrainsTheMeter) {
    boss->Hit(bulletType::Red, 1);
    ASSERT_FLOAT_EQ(s.rageMeter->fillAmount(), 0.25f);
    // Back to full health by hand, so the next hit has nothing to heal and would reach 110 without
    // a limit.
    boss->myHealth = 100;
    boss->Hit(bulletType::Blue, 10);
    EXPECT_EQ(boss->myHealth, 100.0f) << "never above full";
    EXPECT_EQ(bar(), 1.0f);
    EXPECT_EQ(s.rageMeter->fillAmount(), 0.0f);
    EXPECT_EQ(pulses(), 2);

    struct Case {
        float before, hit, after;
    };
    // The middle case would give 120 and stops at 100; the others stay below the limit.
    for (const Case& c : {Case{40, 30, 70}, Case{90, 30, 100}, Case{90, 5, 95}}) {
        boss->myHealth = c.before;
        boss->Hit(bulletType::Blue, c.hit);
        EXPECT_EQ(boss->myHealth, c.after) << c.before << " + " << c.hit;
        EXPECT_FLOAT_EQ(bar(), c.after / 100);
    }
}

TEST_F(BossTest, DuringRageTheOtherColourDamages) {
    // Four hits of 0.25 fill the meter, and with no damage they leave the health alone.
    for (int i = 0; i < 4; ++i) boss->Hit(bulletType::Red, 0);
    ASSERT_TRUE(s.gm->isRageActive);
    boss->myHealth = 40;
    boss->Hit(bulletType::Blue, 30);
    EXPECT_EQ(boss->myHealth, 10.0f);
    EXPECT_FLOAT_EQ(bar(), 0.1f);
}

// Shoots the boss once from inside a physics step, where weapons hit, and records the limbs'
// velocities right after the hit.
class StepShooter : public ck::Cloneable<StepShooter> {
public:
    Enemy* target = nullptr;
    bulletType colour = bulletType::Red;
    float damage = 0;
    bool done = false;
    std::vector<ck::Vec3> limbVelocities;
    void onPhysicsStep() override {
        // Without the flag the boss would be shot again in each later step.
        if (done || !target) return;
        done = true;
        target->Hit(colour, damage);
        ck::Object& ragdoll = target->object().child(0);
        // Read within the same step, before the simulation can change the velocities the hit has
        // just set.
        for (std::size_t i = 0; i < ragdoll.childCount(); ++i)
            limbVelocities.push_back(ragdoll.child(i).get<ck::RigidBody>()->velocity());
    }
};

TEST_F(BossTest, TheKillingShotEmptiesTheBarVibratesOnceAndKicksWeakly) {
    auto& shooter = s.scene.createObject("Shooter").add<StepShooter>();
    shooter.target = boss;
    shooter.damage = 100;
    s.frame(0.02f);
    ASSERT_TRUE(shooter.done);
    // Right after the killing hit the kill is already counted, but this flag is not yet set.
    EXPECT_FALSE(boss->isDie);
    EXPECT_EQ(boss->myHealth, 0.0f);
    EXPECT_EQ(bar(), 0.0f);
    EXPECT_EQ(pulses(), 1);
    EXPECT_EQ(s.gm->enemyKilled, 1);
    // The first limb draw of a new clone is (270369 × 5) >> 32 = 0: the hips.
    ASSERT_EQ(shooter.limbVelocities.size(), 5u);
    EXPECT_NEAR(shooter.limbVelocities[0].y, 10.0f, 1e-4f) << "0.02 × 10 × 50";
    // The kick goes to one limb only; the other four must still be at rest.
    for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(shooter.limbVelocities[i], (ck::Vec3{})) << i;
}

TEST_F(BossTest, AHiddenBarIsLeftAloneButHitsStillCountAndVibrate) {
    boss->healthBar->object().deactivate();
    boss->Hit(bulletType::Red, 30);
    boss->Hit(bulletType::Blue, 10);
    // 100 - 30 + 10 = 80, while the hidden bar keeps its old fill.
    EXPECT_EQ(boss->myHealth, 80.0f);
    EXPECT_EQ(pulses(), 2);
    EXPECT_EQ(boss->healthBar->fillAmount(), 1.0f);

    boss->healthBar->object().activate();
    boss->healthBar->setEnabled(false);
    boss->Hit(bulletType::Red, 30);
    EXPECT_EQ(boss->healthBar->fillAmount(), 1.0f);
    // With no bar at all a hit must still work: 80 - 30 - 10 = 40.
    boss->healthBar.reset();
    boss->Hit(bulletType::Red, 10);
    EXPECT_EQ(boss->myHealth, 40.0f);
    EXPECT_EQ(pulses(), 4);
}

}  // namespace

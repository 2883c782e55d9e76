// Enemy: the speed draw around the template's speed, walking to the destination, the castle
// attack cadence, the colour rule, the death and its ragdoll, the return to the pool and the
// level end.
#include <gtest/gtest.h>

#include <cmath>

#include "game/enemies/xorshift32.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/animation_controller.h"
#include "tests/game/enemies/enemy_scene.h"

namespace {

using enemy_test::EnemyScene;
using enemy_test::Options;

// Tests about the speed draw, walking and the colour rule pass physics = false. The ones with
// castle contact, a ragdoll or a kill inside a step leave it on.
Options quiet(bool physics = true) {
    Options o;
    o.withEnemies = false;  // no groups and no boss: each test places its own enemies
    o.withBoss = false;
    o.physics = physics;
    return o;
}

// The Enemy component sits on a child of the clone's root, so position, active state and pool
// membership are checked on the parent. The enemy must have a parent, because the pointer is
// dereferenced unchecked.
ck::Object& rootOf(Enemy& e) {
    return *e.object().parent();
}
// Child 0 carries the ragdoll limbs and child 1 the skinned mesh, so these helpers depend on the
// order of children in the template.
ck::Object& limbs(Enemy& e) {
    return e.object().child(0);
}
// This is the collider of the living body, next to the Enemy component. The limbs have colliders
// of their own, which are enabled only at death.
ck::Collider& mainCollider(Enemy& e) {
    return *e.object().get<ck::Collider>();
}

// The walking speed a clone draws on its n-th activation (1-based) from the template's values.
float speedOnActivation(int n, const EnemyTemplateValues& v = kWalkerValues) {
    // A fresh generator starts from the default seed, as a new clone's does, so replaying n draws
    // gives the speed of the n-th life.
    Xorshift32 r;
    float s = 0;
    // The speed is overwritten on each pass, not summed. Only the last draw counts, and the
    // earlier ones merely advance the generator.
    for (int i = 0; i < n; ++i) s = v.speed + r.Range(-v.speedRange, v.speedRange);
    return s;
}

// Kills `e` from inside a physics step, as weapons do.
class StepShooter : public ck::Cloneable<StepShooter> {
public:
    // The target is a raw pointer and must stay alive until the shot. While it is null the steps
    // do nothing and done stays false.
    Enemy* target = nullptr;
    bulletType colour = bulletType::Red;
    // Far above a walker's 3 health, so one hit of the matching colour kills.
    float damage = 1000;
    bool done = false;
    ck::Vec3 kick{};
    // Fires once, since done is set before the hit. The velocity of limb 0 is read straight after
    // Hit, in the same callback, so kick holds what the death itself gave the limb.
    void onPhysicsStep() override {
        if (done || !target) return;
        done = true;
        target->Hit(colour, damage);
        kick = target->object().child(0).child(0).get<ck::RigidBody>()->velocity();
    }
};

// Runs frames until one of them contains a physics step, since a short frame may have none. The
// shot takes the enemy's own colour because outside rage another colour does no damage. On return
// the enemy has been dead for less than one frame.
void killInStep(EnemyScene& s, Enemy& e) {
    auto& shooter = s.scene.createObject("Shooter").add<StepShooter>();
    shooter.target = &e;
    shooter.colour = e.type;
    while (!shooter.done) s.frame();
    s.scene.destroy(shooter.object());
}

TEST(Enemy, ANewCloneDrawsItsSpeedFromTheGameSeed) {
    EnemyScene s(quiet(false));
    Enemy& e = s.spawn(s.templates.red, {0, 0, 30});
    // The first step of the default seed is 270369, and its top 23 bits are 270369 >> 9 = 528. The
    // unit draw is therefore 528 × 2^-23, about 0.000063.
    const float u = std::ldexp(528.0f, -23);
    // The comparison is exact, so the expression has to keep the generator's order of operations:
    // unit draw times width, plus the lower bound, and only then the template's speed.
    EXPECT_EQ(e.speed, kWalkerValues.speed +
                           (u * (2 * kWalkerValues.speedRange) - kWalkerValues.speedRange));
    EXPECT_LT(e.speed, kWalkerValues.speed - kWalkerValues.speedRange + 1e-5f)
        << "just above the bottom";
    EXPECT_EQ(e.myHealth, kWalkerValues.hp);
    // isDie is true while the enemy lives and turns false at death. The other tests here read it
    // the same way.
    EXPECT_TRUE(e.isDie);
    EXPECT_TRUE(e.moving);
}

TEST(Enemy, WalksStraightAtTheDestinationAndStopsOnIt) {
    EnemyScene s(quiet(false));
    s.destination->setLocalPosition({3, 1, 20});  // away from the castle; all three axes move
    const ck::Vec3 start{0, 0, 30};
    Enemy& e = s.spawn(s.templates.red, start);
    const ck::Vec3 d = s.destination->position();
    const float dist = ck::length(d - start);

    s.frame(0.02f);  // one physics step
    // Speed is a distance per physics step, not per second, so one step moves the root by e.speed
    // along the unit vector with no time factor.
    const ck::Vec3 want = start + (d - start) / dist * e.speed;
    EXPECT_NEAR(ck::distance(rootOf(e).position(), want), 0.0f, 1e-5f);

    // Rounding up counts the shorter last step too. With the step already taken and five spare
    // ones, an enemy that overshot or swung around the target would fail the exact comparison
    // below.
    const int needed = static_cast<int>(std::ceil(dist / e.speed));
    s.frames(needed + 5, 0.02f);
    EXPECT_EQ(rootOf(e).position(), d) << "the last step lands exactly on the destination";
    EXPECT_TRUE(e.moving) << "it keeps walking on the spot";
}

TEST(Enemy, StandsStillWithoutADestination) {
    EnemyScene s(quiet(false));
    // The destination is cleared on the generator before the spawn, so the enemy has none from its
    // first step on.
    s.generator->destination.reset();
    Enemy& e = s.spawn(s.templates.red, {1, 0, 30});
    s.frames(20, 0.02f);
    EXPECT_EQ(rootOf(e).position(), (ck::Vec3{1, 0, 30}));
}

TEST(Enemy, ANegativeSpeedWalksAway) {
    EnemyScene s(quiet(false));
    EnemyTemplateValues v = kWalkerValues;
    v.speed = -0.1f;
    // With no range the draw adds nothing, so the speed is exactly -0.1. Ten steps away from the
    // destination take z from 30 to 31.
    v.speedRange = 0;
    auto tmpl = buildEnemyTemplate(s.scene, "Backwards", bulletType::Red, v).ref();
    Enemy& e = s.spawn(tmpl, {0, 0, 30});
    s.frames(10, 0.02f);
    EXPECT_NEAR(rootOf(e).position().z, 31.0f, 1e-4f);
}

class EnemyAtTheCastle : public testing::Test {
protected:
    // The level is put into play before an enemy is spawned, so attacks() starts from a castle at
    // full health.
    EnemyAtTheCastle() : s(quiet()) { s.play(); }
    // An enemy placed where its capsule already overlaps the castle's trigger.
    Enemy& atCastle(float damageRate) {
        Enemy& e = s.spawn(s.templates.red, {0, 0, 1.2f});
        // Set after the spawn and before the next frame, so the chosen rate already holds at the
        // first touching step.
        e.damageRate = damageRate;
        return e;
    }
    int attacks() const {
        // Turns lost castle health into a number of attacks. Rounding absorbs the small error of
        // the float subtraction and division.
        return static_cast<int>(
            std::lround((s.tower->baseHP - s.tower->currentHp) / kWalkerValues.damage));
    }
    EnemyScene s;
};

TEST_F(EnemyAtTheCastle, FirstAttackComesAtThe51stTouchingStepAtRateOne) {
    Enemy& e = atCastle(1.0f);
    s.frames(1, 0.02f);
    EXPECT_FALSE(e.moving) << "touching the castle stops it for good";
    s.frames(49, 0.02f);
    EXPECT_EQ(attacks(), 0) << "fifty steps of 0.02 add up to just below 1 in single precision";
    s.frame(0.02f);
    EXPECT_EQ(attacks(), 1);
    // These are steps 52 to 101, which bring no attack. Step 102 brings the second, so the wait
    // starts again from zero after an attack.
    s.frames(50, 0.02f);
    EXPECT_EQ(attacks(), 1);
    s.frame(0.02f);
    EXPECT_EQ(attacks(), 2) << "and 51 steps after the previous one";
}

TEST_F(EnemyAtTheCastle, AttackCadenceByDamageRate) {
    struct Case {
        float damageRate;
        int steps;
        int attacks;
    };
    // The cases fit a quotient of touching time over damageRate that attacks from 1 up to just
    // below 2. A step of 0.02 over 0.011 gives 1.8 and attacks at once. Over 0.01 it gives 2,
    // already past that span. Over 0.03 it gives 0.67, then 1.33 on the second step, hence 10
    // attacks in 20 steps.
    const Case cases[] = {
        {0.0f, 20, 0},                      // infinite quotient
        {0.01f, 20, 0},                     // half a step: the quotient is 2 from the first touch
        {0.011f, 20, 20},                   // above half a step and at most one: every step
        {0.02f, 20, 20},  {0.03f, 20, 10},  // every second step
    };
    for (const Case& c : cases) {
        // Each case gets its own scene, so castle health and touching time start afresh. The
        // fixture's scene is not used here.
        EnemyScene fresh(quiet());
        fresh.play();
        Enemy& e = fresh.spawn(fresh.templates.red, {0, 0, 1.2f});
        e.damageRate = c.damageRate;
        fresh.frames(c.steps, 0.02f);
        const float lost = fresh.tower->baseHP - fresh.tower->currentHp;
        EXPECT_EQ(lost, static_cast<float>(c.attacks) * kWalkerValues.damage)
            << "damageRate " << c.damageRate;
    }
}

TEST(Enemy, ColourRuleWithoutRage) {
    EnemyScene s(quiet(false));
    s.play();
    Enemy& red = s.spawn(s.templates.red, {0, 0, 30});
    // The walker starts with 3 health, and this hit would leave 1 if colour were ignored.
    red.Hit(bulletType::Blue, 2);
    EXPECT_EQ(red.myHealth, 3.0f) << "a wrong-colour hit does no damage to an ordinary enemy";
    EXPECT_EQ(s.rageMeter->fillAmount(), 0.0f);
    red.Hit(bulletType::Red, 1);
    EXPECT_EQ(red.myHealth, 2.0f);
    EXPECT_FLOAT_EQ(s.rageMeter->fillAmount(), 0.25f);
    // A wrong colour costs the whole charge: the quarter gained by the red hit is gone, while the
    // health stays at 2.
    red.Hit(bulletType::Blue, 1);
    EXPECT_EQ(red.myHealth, 2.0f);
    EXPECT_EQ(s.rageMeter->fillAmount(), 0.0f);
    EXPECT_TRUE(red.isDie);
}

TEST(Enemy, ColourRuleDuringRage) {
    EnemyScene s(quiet(false));
    s.play();
    EnemyTemplateValues tough = kWalkerValues;
    // Enough health to survive the whole test: four hits of 1 and one of 10 leave 100 - 4 - 10 =
    // 86.
    tough.hp = 100;
    Enemy& blue = s.spawn(buildEnemyTemplate(s.scene, "ToughBlue", bulletType::Blue, tough).ref(),
                          {0, 0, 30});
    // Each matching hit adds a quarter to the meter, so the fourth fills it and starts the rage.
    for (int i = 0; i < 4; ++i) blue.Hit(bulletType::Blue, 1);
    ASSERT_TRUE(s.gm->isRageActive);
    blue.Hit(bulletType::Red, 10);
    EXPECT_EQ(blue.myHealth, 86.0f) << "in rage mode every hit counts";
    EXPECT_EQ(s.rageMeter->fillAmount(), 1.0f) << "and the meter ignores it";
}

TEST(Enemy, AHitToExactlyZeroKillsAndCountsOnce) {
    EnemyScene s(quiet());
    s.play();
    Enemy& a = s.spawn(s.templates.red, {0, 0, 30});
    Enemy& b = s.spawn(s.templates.blue, {2, 0, 30});
    // No generator groups are running, so the count is set by hand to match the two enemies placed
    // here.
    s.gm->enemyCount = 2;
    // Twice 1.5 is exactly 3 in binary floating point, so the health lands on 0 with no remainder.
    // This pins the limit: zero is already dead.
    a.Hit(bulletType::Red, 1.5f);
    a.Hit(bulletType::Red, 1.5f);
    EXPECT_EQ(a.myHealth, 0.0f);
    EXPECT_FALSE(a.isDie);
    EXPECT_FALSE(a.moving);
    EXPECT_EQ(s.gm->enemyCount, 1);
    EXPECT_EQ(s.gm->enemyKilled, 1);
    EXPECT_FALSE(mainCollider(a).enabled()) << "weapons can no longer reach it";
    // Later frames must not count the same death again while the body is still lying on the field.
    s.frames(30);
    EXPECT_EQ(s.gm->enemyCount, 1);
    EXPECT_EQ(s.gm->enemyKilled, 1);
    EXPECT_TRUE(b.isDie);
}

TEST(Enemy, DeathSwitchesToTheRagdollWithAnUpwardKick) {
    EnemyScene s(quiet());
    s.play();
    Enemy& e = s.spawn(s.templates.red, {0, 0, 30});
    auto* renderer = e.object().child(1).get<ck::SkinnedMeshRenderer>();
    auto* animator = e.object().get<ck::AnimationController>();
    // Looked up by name while still inactive, and the reference is kept to check the switch after
    // the death.
    ck::Object& armature = *rootOf(e).findChild("Armature");

    // Alive: the living body only.
    s.frame(0.02f);
    EXPECT_TRUE(mainCollider(e).takesPart());
    EXPECT_TRUE(animator->enabled());
    EXPECT_FALSE(armature.activeSelf());
    EXPECT_EQ(renderer->material(), e.defaultMat);
    for (std::size_t i = 0; i < limbs(e).childCount(); ++i) {
        ck::Object& limb = limbs(e).child(i);
        EXPECT_FALSE(limb.get<ck::Collider>()->enabled()) << limb.name();
        EXPECT_TRUE(limb.get<ck::RigidBody>()->isKinematic()) << limb.name();
        EXPECT_FALSE(limb.get<ck::RigidBody>()->useGravity()) << limb.name();
    }

    // Built by hand instead of through killInStep, which destroys the shooter and with it the
    // recorded kick. Its default colour, red, matches this enemy.
    auto& shooter = s.scene.createObject("Shooter").add<StepShooter>();
    shooter.target = &e;
    s.frame(0.02f);
    ASSERT_TRUE(shooter.done);
    EXPECT_NEAR(shooter.kick.y, 100.0f, 1e-3f)
        << "0.02 × 10 × 500, on limb 0 (first draw of a clone)";
    EXPECT_EQ(shooter.kick.x, 0.0f);
    EXPECT_FALSE(mainCollider(e).enabled());
    EXPECT_FALSE(animator->enabled());
    EXPECT_TRUE(armature.activeSelf());
    EXPECT_EQ(renderer->material(), e.DieMat);
    for (std::size_t i = 0; i < limbs(e).childCount(); ++i) {
        ck::Object& limb = limbs(e).child(i);
        EXPECT_TRUE(limb.activeInHierarchy());
        EXPECT_TRUE(limb.get<ck::Collider>()->enabled()) << limb.name();
        EXPECT_FALSE(limb.get<ck::RigidBody>()->isKinematic()) << limb.name();
        EXPECT_TRUE(limb.get<ck::RigidBody>()->useGravity()) << limb.name();
    }
    const float hipsBefore = limbs(e).child(0).position().y;
    s.frames(5, 0.02f);
    EXPECT_GT(limbs(e).child(0).position().y, hipsBefore) << "the kicked limb flies up";
}

TEST(Enemy, ReturnsToThePoolFourSecondsAfterDeathAndPauseFreezesTheWait) {
    EnemyScene s(quiet());
    s.play();
    Enemy& e = s.spawn(s.templates.red, {0, 0, 30});
    killInStep(s, e);
    // Game time at the end of the frame that held the kill. The paused frames do not advance this
    // clock, so the difference below measures only the wait.
    const double diedAt = s.scene.clock().time;

    // The trace is 2 s, then the pause, then 1.75 s, which makes 3.75 s, and one more frame of
    // 0.25 s reaches 4. Quarters are exact in binary, so the sum does not drift.
    s.runSeconds(2.0f, 0.25f);
    s.gm->PauseTheGame(true);
    s.frames(100, 0.25f);  // 25 s of real time, none of game time
    s.gm->PauseTheGame(false);
    EXPECT_TRUE(rootOf(e).activeSelf());
    s.runSeconds(1.75f, 0.25f);
    EXPECT_TRUE(rootOf(e).activeSelf()) << "3.75 s of game time";
    EXPECT_EQ(s.pool->disabledPool.count("EnemyRed(Clone)"), 0u);
    s.frame(0.25f);
    EXPECT_NEAR(s.scene.clock().time - diedAt, 4.0, 1e-6);
    EXPECT_FALSE(rootOf(e).activeSelf());
    // The key is the clone's object name, and its queue appears with the first object given back.
    // The assertion comes first because operator[] would insert an empty queue for a missing name.
    ASSERT_EQ(s.pool->disabledPool.count("EnemyRed(Clone)"), 1u);
    EXPECT_EQ(s.pool->disabledPool["EnemyRed(Clone)"].size(), 1u);
}

TEST(Enemy, AReusedEnemyComesBackWholeAndItsSpeedStaysAroundTheTemplates) {
    EnemyScene s(quiet());
    s.play();
    Enemy* first = nullptr;
    ck::Vec3 hipsPose{};
    for (int life = 1; life <= 12; ++life) {
        Enemy& e = s.spawn(s.templates.red, {0, 0, 30});
        if (!first) {
            first = &e;
            // Taken in the first life, before any ragdoll has moved the limb, so it is the pose
            // each later life must return to.
            hipsPose = limbs(e).child(0).localPosition();
        }
        EXPECT_EQ(&e, first) << "reused from the pool";
        // Mended: each life draws around the template's speed, it does not add to the last one.
        EXPECT_EQ(e.speed, speedOnActivation(life)) << "life " << life;
        EXPECT_GE(e.speed, kWalkerValues.speed - kWalkerValues.speedRange);
        EXPECT_LT(e.speed, kWalkerValues.speed + kWalkerValues.speedRange);
        EXPECT_TRUE(e.isDie);
        EXPECT_TRUE(e.moving);
        EXPECT_EQ(e.myHealth, kWalkerValues.hp);
        EXPECT_TRUE(mainCollider(e).enabled());
        EXPECT_EQ(limbs(e).child(0).localPosition(), hipsPose) << "the walking pose is restored";
        EXPECT_TRUE(limbs(e).child(0).get<ck::RigidBody>()->isKinematic());
        killInStep(s, e);
        // Slightly more than the 4 s wait, so the enemy is back in the pool before the next
        // request. Otherwise that request would make a second clone.
        s.runSeconds(4.1f, 0.25f);
        ASSERT_FALSE(rootOf(e).activeSelf());
    }
    // spawnedUnits counts objects handed out, not clones made: one clone served all 12 lives.
    EXPECT_EQ(s.pool->spawnedUnits, 12);
}

TEST(Enemy, TheLevelEndTakesWalkingAndDeadEnemiesOffTheFieldAndOutOfThePool) {
    for (bool keepDropped : {false, true}) {
        for (LevelState end : {LevelState::Lose, LevelState::Win}) {
            SCOPED_TRACE(keepDropped ? "kept" : "destroyed");
            EnemyScene s(quiet());
            s.pool->keepDropped = keepDropped;
            s.play();
            Enemy& walking = s.spawn(s.templates.red, {0, 0, 30});
            Enemy& other = s.spawn(s.templates.blue, {3, 0, 30});
            Enemy& dead = s.spawn(s.templates.red, {-3, 0, 30});
            // These references read as null once their object is destroyed. The plain Enemy
            // references must not be used after that, so the later checks go through roots.
            const ck::Ref<ck::Object> roots[] = {rootOf(walking).ref(), rootOf(other).ref(),
                                                 rootOf(dead).ref()};
            killInStep(s, dead);
            s.frames(10);
            s.levels->OnEnd.invoke(end);
            // The enemies are read before the next frame runs, while they can still be reached
            // even when keepDropped is false.
            for (Enemy* e : {&walking, &other, &dead}) {
                EXPECT_FALSE(rootOf(*e).activeSelf());
                EXPECT_FALSE(e->moving);
            }
            EXPECT_FALSE(dead.isDie) << "the dead one stays dead";
            // Counted after the level end has deactivated the three enemies. Activating one must
            // add exactly one subscriber, and deactivating it must take that one away again.
            const std::size_t subscribers = s.levels->OnEnd.size();
            if (keepDropped) {
                // Unsubscribed on deactivation: a later level end does not reach them.
                walking.object().parent()->activate();
                EXPECT_EQ(s.levels->OnEnd.size(), subscribers + 1);
                walking.object().parent()->deactivate();
                EXPECT_EQ(s.levels->OnEnd.size(), subscribers);
            }
            // Nobody is given back, not even the dead one whose own return was still due.
            s.runSeconds(5.0f, 0.25f);
            for (const auto& [name, queue] : s.pool->disabledPool)
                EXPECT_TRUE(queue.empty()) << name;
            EXPECT_TRUE(s.activeEnemies().empty());
            // With keepDropped the three roots stay in the scene, inactive. Without it they are
            // destroyed, so their references are null.
            for (const auto& r : roots) EXPECT_EQ(r.get() != nullptr, keepDropped);
            EXPECT_EQ(s.allEnemyClones().size(), keepDropped ? 3u : 0u);
            // So the next requests make new clones, fresh from their templates.
            const int handedOut = s.pool->spawnedUnits;
            Enemy& next = s.spawn(s.templates.red, {0, 0, 30});
            // This matters most when the roots were kept: an inactive clone of the same name
            // exists, yet it must not be handed out.
            for (const auto& r : roots) EXPECT_NE(&rootOf(next), r.get());
            EXPECT_TRUE(next.isDie);
            EXPECT_EQ(s.pool->spawnedUnits, handedOut + 1);
            // A new enemy that dies in play is given back as before.
            killInStep(s, next);
            s.runSeconds(4.1f, 0.25f);
            // Exactly one entry: the new enemy alone, without the red ones dropped at the level
            // end.
            EXPECT_EQ(s.pool->disabledPool["EnemyRed(Clone)"].size(), 1u);
        }
    }
}

}  // namespace

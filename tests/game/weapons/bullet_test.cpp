// The projectile: arrival below 3 units, the hit by query order or over the whole sphere, the
// effects and the pool returns, and the flight effect of an earlier flight on reuse.
#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "game/enemies/pool_manager.h"
#include "game/scene/weapon_objects.h"
#include "game/weapons/bullet.h"
#include "game/weapons/tir_bar.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_world.h"
#include "tests/game/weapons/recording_enemy.h"
#include "tests/game/weapons/weapon_world.h"

namespace {

// A projectile template without a rigid body, with the gun's (or bomb's) effects: it stays where
// the test puts it, so its arrival point is exact.
ck::Object& probeTemplate(WeaponWorld& w, const std::string& name, bulletType type,
                          const EffectTemplates& fx, float radios, bool isBomb) {
    ck::Object& t = w.scene.createObject(name, &weaponTemplateHolder(w.scene));
    auto& b = t.add<Bullet>();
    b.type = type;
    b.damage = 2;
    b.radios = radios;
    b.isBomb = isBomb;
    b.effect = fx.ground;
    b.impactParticleAbstract = fx.impact;
    b.projectileParticleAbstract = fx.flight;
    b.trailParticleAbstract = fx.trail;
    b.muzzleParticleAbstract = fx.muzzle;
    return t;
}

// Takes a projectile from the pool, puts it at `at` and launches it at `target`, as the gun does.
Bullet& launch(WeaponWorld& w, ck::Object& tmpl, ck::Vec3 at, ck::Vec3 target) {
    ck::Object* o = w.pool->Get(tmpl);
    o->setPosition(at);
    o->activate();
    Bullet& b = *o->get<Bullet>();
    b.Init(target);
    return b;
}

// Trails that left their projectile and still play: active scene roots named for a trail (the
// templates are children of the template holder, those back in the pool inactive).
int detachedTrails(const WeaponWorld& w) {
    int n = 0;
    for (const auto& root : w.scene.roots())
        if (root->name().find("Trail") != std::string::npos && root->activeSelf()) ++n;
    return n;
}

// The one child of a flight effect named for a trail; nullptr when there is none or several.
ck::Object* trailBelow(const ck::Object& flight) {
    ck::Object* found = nullptr;
    for (std::size_t i = 0; i < flight.childCount(); ++i) {
        if (flight.child(i).name().find("Trail") == std::string::npos) continue;
        if (found) return nullptr;
        found = &flight.child(i);
    }
    return found;
}

bool queued(const WeaponWorld& w, const ck::Object& o) {
    auto it = w.pool->disabledPool.find(o.name());
    if (it == w.pool->disabledPool.end()) return false;
    for (const auto& r : it->second)
        if (r.get() == &o) return true;
    return false;
}

struct ArrivalCase {
    float distance;
    bool arrives;
};

void PrintTo(const ArrivalCase& c, std::ostream* os) {
    *os << c.distance << " units away";
}

class ArrivalTest : public testing::TestWithParam<ArrivalCase> {};

TEST_P(ArrivalTest, ArrivesOnlyBelowThreeUnits) {
    const ArrivalCase c = GetParam();
    WeaponWorld w;
    ck::Object& t = probeTemplate(w, "Probe", bulletType::Red, w.gun.redEffects, 1, false);
    Bullet& b = launch(w, t, {0, 1, 10}, {0, 1, 10 + c.distance});
    w.frame(ck::Clock::kFixedStep);
    EXPECT_EQ(!b.object().activeSelf(), c.arrives);
    EXPECT_EQ(queued(w, b.object()), c.arrives);
}

INSTANTIATE_TEST_SUITE_P(Distances, ArrivalTest,
                         testing::Values(ArrivalCase{10, false}, ArrivalCase{3, false},
                                         ArrivalCase{2.99f, true}, ArrivalCase{0, true}));

TEST(Bullet, AFlightArrivesOnTheFirstStepBelowThreeUnits) {
    WeaponWorld w;
    const ck::Vec3 from{0, 1, 5}, to{0, 1, 15};
    Bullet& b = launch(w, *w.gun.redTemplate, from, to);
    int steps = 0;
    bool sawAtLeastThree = false;
    while (b.object().activeSelf() && steps < 200) {
        // What this step's arrival test will see.
        float d = ck::distance(b.object().position(), to);
        w.frame(ck::Clock::kFixedStep);
        ++steps;
        if (d >= 3) {
            sawAtLeastThree = true;
            ASSERT_TRUE(b.object().activeSelf()) << "arrived at distance " << d;
        } else {
            ASSERT_FALSE(b.object().activeSelf()) << "flew on at distance " << d;
        }
    }
    EXPECT_TRUE(sawAtLeastThree);
    EXPECT_FALSE(b.object().activeSelf());
    // It flew toward its aim point on the way.
    EXPECT_GT(steps, 3);
}

struct FirstEnemyCase {
    bulletType shot;
    bulletType first;
    bulletType second;
};

const char* colour(bulletType c) {
    return c == bulletType::Red ? "red" : "blue";
}
void PrintTo(const FirstEnemyCase& c, std::ostream* os) {
    *os << colour(c.shot) << " shot, " << colour(c.first) << " then " << colour(c.second);
}

class NonBombHit : public testing::TestWithParam<FirstEnemyCase> {};

TEST_P(NonBombHit, HitsOnlyTheFirstEnemyInQueryOrderWhateverItsColour) {
    const FirstEnemyCase c = GetParam();
    WeaponWorld w;
    RecordingEnemy& first = placeRecordingEnemy(w.scene, {0, 1, 20.4f}, c.first);
    RecordingEnemy& second = placeRecordingEnemy(w.scene, {0.5f, 1, 19.6f}, c.second);
    w.frame(ck::Clock::kFixedStep);
    ck::Object& t = probeTemplate(w, "Probe", c.shot, w.gun.redEffects, 1, false);
    launch(w, t, {0, 1, 20}, {0, 1, 21});
    w.frame(ck::Clock::kFixedStep);
    ASSERT_EQ(first.hits.size(), 1u);
    EXPECT_EQ(first.hits[0].type, c.shot);
    EXPECT_EQ(first.hits[0].damage, 2.0f);
    EXPECT_TRUE(second.hits.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Colours, NonBombHit,
    testing::Values(FirstEnemyCase{bulletType::Red, bulletType::Blue, bulletType::Red},
                    FirstEnemyCase{bulletType::Red, bulletType::Red, bulletType::Blue},
                    FirstEnemyCase{bulletType::Blue, bulletType::Red, bulletType::Blue}));

TEST(Bullet, ABombHitsEveryEnemyInItsSphereAndBlastsTheGroundBelow) {
    WeaponWorld w;
    RecordingEnemy& a = placeRecordingEnemy(w.scene, {0, 0.5f, 20}, bulletType::Red);
    RecordingEnemy& b = placeRecordingEnemy(w.scene, {2, 0.5f, 21}, bulletType::Blue);
    RecordingEnemy& c = placeRecordingEnemy(w.scene, {-2, 0.5f, 18}, bulletType::Red);
    RecordingEnemy& far = placeRecordingEnemy(w.scene, {12, 0.5f, 20}, bulletType::Red);
    w.frame(ck::Clock::kFixedStep);
    ck::Object& t = probeTemplate(w, "BombProbe", bulletType::Blue, w.bomb.blueEffects, 4, true);
    // Arriving above the ground: the blast is still on it.
    launch(w, t, {0, 2, 20}, {0, 2, 21});
    w.frame(ck::Clock::kFixedStep);
    EXPECT_EQ(a.hits.size(), 1u);
    EXPECT_EQ(b.hits.size(), 1u);
    EXPECT_EQ(c.hits.size(), 1u);
    EXPECT_TRUE(far.hits.empty());
    ck::Object* blast = w.scene.findByName("BombBlueGroundBlast(Clone)");
    ASSERT_NE(blast, nullptr);
    EXPECT_TRUE(blast->activeSelf());
    EXPECT_EQ(blast->position(), (ck::Vec3{0, 0, 20}));
    w.frames(160, ck::Clock::kFixedStep);  // 3.2 s: the blast goes back to the pool
    EXPECT_FALSE(blast->activeSelf());
    EXPECT_TRUE(queued(w, *blast));
}

TEST(Bullet, AnArrivalWithNoEnemyStillShowsTheEffectsAndReturnsEverything) {
    WeaponWorld w({.muzzleEffect = true});
    ck::Object& t = probeTemplate(w, "Probe", bulletType::Red, w.gun.redEffects, 1, false);
    Bullet& b = launch(w, t, {3, 1, 20}, {3, 1, 21});
    ck::Object& self = b.object();
    ck::Ref<ck::Object> flight = b.projectileParticle;
    ASSERT_TRUE(flight);
    EXPECT_EQ(flight->parent(), &self);
    ck::Object* muzzle = b.muzzleParticle.get();
    ASSERT_NE(muzzle, nullptr);
    EXPECT_EQ(muzzle->position(), w.gun.gun->object().position());

    w.frame(ck::Clock::kFixedStep);
    EXPECT_FALSE(self.activeSelf());
    EXPECT_TRUE(queued(w, self));
    // Parked at the current weapon for its next flight.
    EXPECT_EQ(self.position(), w.gun.gun->object().position());
    ck::Object* impact = w.scene.findByName("TirBarRedImpact(Clone)");
    ASSERT_NE(impact, nullptr);
    EXPECT_TRUE(impact->activeSelf());
    EXPECT_EQ(impact->position(), (ck::Vec3{3, 1, 20}));
    // The trail left the projectile and finishes in the world.
    EXPECT_EQ(detachedTrails(w), 1);

    w.frames(30, ck::Clock::kFixedStep);  // 0.6 s: the muzzle flash is back in the pool
    EXPECT_FALSE(muzzle->activeSelf());
    EXPECT_TRUE(queued(w, *muzzle));
    w.frames(75, ck::Clock::kFixedStep);  // 2.1 s: the trail is back in the pool
    EXPECT_EQ(detachedTrails(w), 0);
    ASSERT_TRUE(flight);
    EXPECT_FALSE(queued(w, *flight));
    w.frames(50, ck::Clock::kFixedStep);  // 3.1 s: the flight effect is back in the pool
    ASSERT_TRUE(flight);
    EXPECT_FALSE(flight->activeSelf());
    EXPECT_TRUE(queued(w, *flight));
    EXPECT_TRUE(impact->activeSelf());
    w.frames(25, ck::Clock::kFixedStep);  // 3.6 s: the impact effect is back in the pool
    EXPECT_FALSE(impact->activeSelf());
    EXPECT_TRUE(queued(w, *impact));
}

TEST(Bullet, AReusedProjectileDetachesItsEarlierFlightEffectWhichKeepsItsOwnSchedule) {
    WeaponWorld w;
    ck::Object& t = probeTemplate(w, "Probe", bulletType::Red, w.gun.redEffects, 1, false);
    Bullet& first = launch(w, t, {3, 1, 20}, {3, 1, 21});
    ck::Ref<ck::Object> oldFlight = first.projectileParticle;
    w.frame(ck::Clock::kFixedStep);
    ASSERT_FALSE(first.object().activeSelf());
    ASSERT_TRUE(oldFlight);

    // Within the 3 s of its destruction delay, the same projectile flies again.
    Bullet& again = launch(w, t, {-3, 1, 10}, {-3, 1, 30});
    ASSERT_EQ(&again, &first);
    EXPECT_EQ(oldFlight->parent(), nullptr);
    ASSERT_TRUE(again.projectileParticle);
    EXPECT_NE(again.projectileParticle.get(), oldFlight.get());
    EXPECT_EQ(again.projectileParticle->parent(), &again.object());

    // The projectile moves on; the old effect stays where it was and the new one travels along.
    const ck::Vec3 oldPlace = oldFlight->position();
    again.object().setPosition({-3, 1, 14});
    EXPECT_EQ(oldFlight->position(), oldPlace);
    EXPECT_EQ(again.projectileParticle->position(), (ck::Vec3{-3, 1, 14}));

    w.frames(155, ck::Clock::kFixedStep);  // 3.1 s after the first arrival
    ASSERT_TRUE(oldFlight);
    EXPECT_TRUE(queued(w, *oldFlight)) << "back in the pool on its own schedule";
    EXPECT_FALSE(oldFlight->activeSelf());
    EXPECT_TRUE(again.projectileParticle);
}

TEST(Bullet, LaterShotsCarryTheFlightEffectAndTrailGivenBackAndMakeNoNewObjects) {
    WeaponWorld w;
    ck::Object& t = probeTemplate(w, "Probe", bulletType::Red, w.gun.redEffects, 1, false);
    const int handedOutBefore = w.pool->spawnedUnits;
    Bullet& first = launch(w, t, {3, 1, 20}, {3, 1, 21});
    ck::Object* flight = first.projectileParticle.get();
    ASSERT_NE(flight, nullptr);
    ck::Object* trail = trailBelow(*flight);
    ASSERT_NE(trail, nullptr);
    w.frames(180, ck::Clock::kFixedStep);  // 3.6 s: everything of the first shot is back
    const int perShot = w.pool->spawnedUnits - handedOutBefore;  // the projectile, its impact
    const std::size_t objects = w.scene.objectCount();

    for (int shot = 0; shot < 3; ++shot) {
        SCOPED_TRACE(shot);
        Bullet& b = launch(w, t, {-3, 1, 10}, {-3, 1, 30});
        ASSERT_EQ(b.projectileParticle.get(), flight);
        EXPECT_EQ(flight->parent(), &b.object());
        EXPECT_TRUE(flight->activeInHierarchy());
        EXPECT_EQ(trailBelow(*flight), trail) << "its trail rides below it again";
        EXPECT_EQ(trail->localPosition(), (ck::Vec3{}));
        EXPECT_TRUE(trail->activeInHierarchy());
        EXPECT_EQ(w.scene.objectCount(), objects);
        b.object().setPosition({-3, 1, 29});
        w.frames(180, ck::Clock::kFixedStep);
        EXPECT_TRUE(queued(w, *flight));
        EXPECT_TRUE(queued(w, *trail));
    }
    // The pool counts the flight effects and trails it hands out no more than it did the
    // copies.
    EXPECT_EQ(perShot, 2);
    EXPECT_EQ(w.pool->spawnedUnits, handedOutBefore + 4 * perShot);
}

}  // namespace

// Bullet: launch, the arrival test each physics step, and the arrival itself.
#include "game/weapons/bullet.h"

#include <cassert>
#include <cmath>
#include <string_view>
#include <vector>

#include "game/enemies/enemy.h"
#include "game/enemies/pool_manager.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/weapon.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particle_effect.h"

namespace {

// Seconds before the per-shot and pooled effects go: long enough for each to play out.
constexpr float kMuzzleReturn = 0.5f;
constexpr float kGroundEffectReturn = 3.0f;
constexpr float kTrailReturn = 2.0f;
constexpr float kFlightEffectReturn = 3.0f;
constexpr float kImpactReturn = 3.5f;
constexpr std::string_view kTrailName = "Trail";

// The shortest rotation taking direction `from` onto direction `to` (both unit length).
ck::Quat fromToRotation(ck::Vec3 from, ck::Vec3 to) {
    float d = ck::dot(from, to);
    if (d < -0.999999f) {
        // Opposite directions: half a turn about any axis across `from`.
        ck::Vec3 axis = ck::cross({1, 0, 0}, from);
        if (ck::length(axis) < 1e-6f) axis = ck::cross({0, 0, 1}, from);
        return ck::axisAngle(axis, 3.14159265f);
    }
    ck::Vec3 c = ck::cross(from, to);
    ck::Quat q{c.x, c.y, c.z, 1.0f + d};
    float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

// Where the current weapon stands: muzzle effects start there and spent projectiles wait there.
bool currentWeaponPosition(ck::Vec3& out) {
    GunManager* guns = GunManager::instance;
    if (!guns) return false;
    Weapon* gun = guns->CurrentGun().get();
    if (!gun) return false;
    out = gun->object().position();
    return true;
}

}  // namespace

void Bullet::Init(ck::Vec3 dir) {
    ck::Object& self = object();
    PoolManager* pool = PoolManager::instance;
    assert(pool && "the pool is created before anything fires");

    target = dir;

    // This shot's flight effect, from the pool, where the projectile stands now. The pool does
    // not count it: it is no unit.
    ck::Ref<ck::Object> flight;
    if (ck::Object* copy = pool ? pool->GetUncounted(projectileParticleAbstract) : nullptr) {
        copy->setPosition(self.position());
        copy->setRotation(self.rotation());
        flight = copy->ref();
    }
    projectileParticle = flight;

    // Whatever still hangs on a reused projectile (an earlier flight effect not given back yet)
    // stays where it is in the world and goes on its own schedule.
    while (self.childCount() > 0) self.child(0).detach();

    if (ck::Object* copy = flight.get()) {
        copy->attachTo(&self);
        copy->activate();  // templates may be kept inactive
        if (ck::Object* trail = pool ? pool->GetUncounted(trailParticleAbstract) : nullptr) {
            trail->attachTo(copy);
            trail->setLocalPosition({});
            trail->setLocalRotation({});
            trail->activate();
        }
    }

    if (pool && muzzleParticleAbstract) {
        if (ck::Object* muzzle = pool->Get(muzzleParticleAbstract)) {
            ck::Vec3 at;
            if (currentWeaponPosition(at)) muzzle->setPosition(at);
            muzzle->setRotation(self.rotation());  // before the projectile turns
            muzzle->activate();
            pool->StartDiabler(*muzzle, kMuzzleReturn);
            muzzleParticle = muzzle->ref();
        }
    }

    ck::RigidBody* body = self.get<ck::RigidBody>();
    if (body) body->setVelocity({});
    self.setRotation(ck::lookRotation(target - self.position()));
    if (body) body->setVelocity(self.forward() * speed);
}

void Bullet::Advance(float seconds) {
    if (!(seconds > 0)) return;
    ck::Object& self = object();
    const ck::Vec3 from = self.position();
    const ck::Vec3 toward = target - from;
    const float left = ck::length(toward);
    const float travel = speed * seconds;
    if (!(left > 0) || !(travel > 0) || !std::isfinite(travel)) return;
    // A flight that would already have ended waits at its aim point, to arrive at the next step.
    self.setPosition(travel >= left ? target : from + toward / left * travel);
}

void Bullet::onPhysicsStep() {
    if (ck::distance(object().position(), target) < kArrivalDistance) Hit();
}

void Bullet::Hit() {
    ck::Object& self = object();
    ck::Scene& s = scene();
    PoolManager* pool = PoolManager::instance;
    assert(pool && "the pool is created before anything fires");
    if (!pool) return;
    const ck::Vec3 here = self.position();

    if (isBomb && effect) {
        if (ck::Object* ground = pool->Get(effect)) {
            ground->setPosition({here.x, 0.0f, here.z});  // on the ground, whatever the height
            ground->activate();
            pool->StartDiabler(*ground, kGroundEffectReturn);
        }
    }

    // Taken now, applied last: the damage comes after the projectile has left play.
    std::vector<ck::Collider*>& inSphere = _inSphere;
    inSphere.clear();
    if (ck::PhysicsWorld* physics = s.system<ck::PhysicsWorld>())
        physics->overlapSphere(here, radios, inSphere);

    ck::Object* impact = pool->Get(impactParticleAbstract);
    if (impact) {
        impact->setPosition(here);
        impact->setRotation(fromToRotation({0, 1, 0}, self.forward()));
        impact->activate();
    }

    // Trails finish on their own in the world instead of vanishing with the projectile. The
    // first effect of the hierarchy is the projectile's own (or its flight effect) and stays.
    std::vector<ck::ParticleEffect*>& effects = _effects;
    self.inChildren(effects);
    for (std::size_t i = 1; i < effects.size(); ++i) {
        ck::Object& owner = effects[i]->object();
        if (owner.name().find(kTrailName) == std::string::npos) continue;
        owner.detach();
        pool->StartDiabler(owner, kTrailReturn);
    }

    if (ck::Object* flight = projectileParticle.get())
        pool->StartDiabler(*flight, kFlightEffectReturn);
    if (impact) pool->StartDiabler(*impact, kImpactReturn);
    pool->AddToDisablePool(self);
    self.deactivate();
    ck::Vec3 park;
    if (currentWeaponPosition(park)) self.setPosition(park);

    for (ck::Collider* c : inSphere) {
        Enemy* enemy = c->object().get<Enemy>();
        if (!enemy) continue;
        enemy->Hit(type, damage);
        // One target per shot; its colour does not matter. A bomb hits everything it reaches,
        // an enemy once per collider of its own.
        if (!isBomb) break;
    }
}

void Bullet::remapRefs(const ck::RefRemap& r) {
    r(effect);
    r(impactParticleAbstract);
    r(projectileParticleAbstract);
    r(trailParticleAbstract);
    r(muzzleParticleAbstract);
    r(projectileParticle);
    r(muzzleParticle);
    r(impactParticle);
}

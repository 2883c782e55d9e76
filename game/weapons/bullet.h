// Bullet: one shot of a projectile weapon. A pooled object with a rigid body that flies straight
// at its aim point; once within 3 units of it, it shows its impact effects, goes back to the pool,
// parks at the current weapon and hits by the colour rule: the first enemy in its sphere, or every
// enemy in it for a bomb. Projectiles never react to collisions.
//
// Effects, all from the pool: the impact, muzzle and bomb ground effects, and the flight effect,
// a child of the projectile while it flies with the trail below it. At arrival the trail is
// detached to fade where it was and goes back 2 s later, the flight effect 3 s later.
#pragma once

#include <vector>

#include "game/core/bullet_type.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ck {
class Collider;
class Object;
class ParticleEffect;
}

class Bullet final : public ck::Cloneable<Bullet> {
public:
    using bulletType = ::bulletType;

    // A flight ends when the projectile comes closer than this to its aim point.
    static constexpr float kArrivalDistance = 3.0f;

    Bullet() = default;

    // The projectile's colour; a gun holds one template per colour.
    bulletType type = bulletType::Red;
    // Damage handed to Enemy::Hit.
    float damage = 1;
    // Units per second. One physics step's travel must stay below twice kArrivalDistance or the
    // projectile can skip over its arrival sphere and fly on for ever.
    float speed = 50;
    // Bombs only: the ground effect shown under the arrival point.
    ck::Ref<ck::Object> effect;
    // Radius of the damage sphere around the arrival point.
    float radios = 1;
    // The aim point.
    ck::Vec3 target{};
    bool isBomb = false;
    // Impact, flight, trail and muzzle effects (any may be empty).
    ck::Ref<ck::Object> impactParticleAbstract;
    ck::Ref<ck::Object> projectileParticleAbstract;
    ck::Ref<ck::Object> trailParticleAbstract;
    ck::Ref<ck::Object> muzzleParticleAbstract;
    // This shot's flight and muzzle effects.
    ck::Ref<ck::Object> projectileParticle;
    ck::Ref<ck::Object> muzzleParticle;
    // Never written: the impact effect is held only while Hit runs.
    ck::Ref<ck::Object> impactParticle;

    // Launches toward the aim point `dir` (a point, not a direction). The gun calls it right after
    // taking the projectile from the pool, placing it at the muzzle and activating it.
    void Init(ck::Vec3 dir);
    // Moves a launched projectile on along its flight by `seconds` of travel, as if it had left
    // that much earlier; never past its aim point, so it still arrives there.
    void Advance(float seconds);

    // A reused projectile re-initialises in Init, not here.
    void onActivate() override {}
    // The arrival test; runs whenever the projectile is active, play time or not.
    void onPhysicsStep() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    // Arrival: effects, back to the pool, parked at the current weapon, then the damage.
    void Hit();
    // The effects below the projectile at its arrival, in storage kept from shot to shot.
    std::vector<ck::ParticleEffect*> _effects;
    // The colliders in the blast at the arrival, likewise kept.
    std::vector<ck::Collider*> _inSphere;
};

// The flame attack: attack values, the hold, and the restore of the effect's own values.
#include "game/weapons/flame_thrower_controller.h"

#include <cassert>

#include "platform/core/object.h"
#include "platform/render/particle_effect.h"
#include "platform/ui/animation_controller.h"

namespace {
// Runs an attack as a coroutine between two writes to the same four particle settings: fixed
// values go in, the routine waits, and a snapshot taken at creation goes back. The animation flag
// follows the same two steps.
constexpr const char* kAttackingFlag = "Attacking";
}

void FlameThrowerController::onCreate() {
    _flameThrowerFlameParticle = object().getRef<ck::ParticleEffect>();
    assert(_flameThrowerFlameParticle && "the flame thrower's object carries its particle effect");
    // The snapshot has to be read before an attack first overwrites these fields; taken during
    // one, it would make the attack values the resting look.
    if (ck::ParticleEffect* effect = _flameThrowerFlameParticle.get()) {
        _ftpDefaultLt = effect->startLifetime;
        _ftpDefaultGravity = effect->gravityModifier;
        _ftpDefaultSpeed = effect->startSpeed;
        _ftpDefaultRateOverTime = effect->emissionRateOverTime;
    }
    _ftpAnimator = object().getRef<ck::AnimationController>();
    assert(_ftpAnimator && "the flame thrower's object carries its animation controller");
}

void FlameThrowerController::StartFireThrower() {
    startRoutine(FlameThrowerAttack());
}

ck::Routine FlameThrowerController::FlameThrowerAttack() {
    if (ck::ParticleEffect* effect = _flameThrowerFlameParticle.get()) {
        effect->startLifetime = kAttackLifetime;
        effect->gravityModifier = kAttackGravity;
        effect->startSpeed = kAttackSpeed;
        effect->emissionRateOverTime = kAttackRateOverTime;
    }
    if (ck::AnimationController* animator = _ftpAnimator.get()) {
        animator->setFlag(kAttackingFlag, true);
    }
    // flameTime is read here, once per attack, so changing it during the wait affects only later
    // attacks.
    co_await ck::waitSeconds(flameTime);
    FlameThrowerStopAttack();
}

// Restores the creation-time snapshot, not the values from just before the attack, so a change
// made to these four settings since creation is lost. Both references are looked up again because
// the wait lies between start and end.
void FlameThrowerController::FlameThrowerStopAttack() {
    if (ck::ParticleEffect* effect = _flameThrowerFlameParticle.get()) {
        effect->startLifetime = _ftpDefaultLt;
        effect->gravityModifier = _ftpDefaultGravity;
        effect->startSpeed = _ftpDefaultSpeed;
        effect->emissionRateOverTime = _ftpDefaultRateOverTime;
    }
    if (ck::AnimationController* animator = _ftpAnimator.get()) {
        animator->setFlag(kAttackingFlag, false);
    }
}

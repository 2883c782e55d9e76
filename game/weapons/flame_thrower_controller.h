// FlameThrowerController: the flame-thrower effect's attack, purely visual.
//
// An attack turns the particle effect on the same object up to fixed attack values and raises the
// animation flag "Attacking"; after flameTime seconds it restores the values the effect had when
// the component was created and lowers the flag. Each start runs its own timed routine, so a second
// start during an attack does not extend the first: the first one's end restores the resting look
// while the second is still waiting, and the second's end restores it again. Nothing in the game
// starts an attack; a control or an animation event of the scene does.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"

namespace ck {
class AnimationController;
class ParticleEffect;
}  // namespace ck

class FlameThrowerController : public ck::Cloneable<FlameThrowerController> {
public:
    // The attack values, held for flameTime seconds.
    static constexpr float kAttackLifetime = 1;
    static constexpr float kAttackGravity = 1;
    static constexpr float kAttackSpeed = 25;
    static constexpr float kAttackRateOverTime = 80;

    // Seconds one attack holds the attack values (scene data).
    float flameTime = 0;

    // Starts one attack as a timed routine on this component and returns at once.
    void StartFireThrower();

    void onCreate() override;

private:
    ck::Routine FlameThrowerAttack();
    void FlameThrowerStopAttack();

    // The effect's settings are plain fields of the effect, so one reference serves where the
    // main and emission settings would be reached separately.
    ck::Ref<ck::ParticleEffect> _flameThrowerFlameParticle;
    ck::Ref<ck::AnimationController> _ftpAnimator;
    float _ftpDefaultLt = 0;
    float _ftpDefaultGravity = 0;
    float _ftpDefaultSpeed = 0;
    float _ftpDefaultRateOverTime = 0;
};

// Weapon: the base of the player's weapons (the projectile gun and the beam). It holds the trigger
// state and the shot cadence, derives the interval in use from the fire-rate upgrade track each
// time its object is activated, and defines the operations the input drives: Shoot on a press,
// StopShoot on a release (which also flips the ammunition colour, so each burst is one colour),
// and CancelShoot when the hold is taken away rather than ended by the player.
#pragma once

#include <memory>

#include "game/core/bullet_type.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class AudioClip;
class Camera;
class Object;
}  // namespace ck

struct UpdateStructor;

class Weapon : public ck::Cloneable<Weapon> {
public:
    Weapon() = default;

    // Kept for the scene's sake only: the colour of every shot comes from the play screen's
    // current ammunition colour, never from here.
    bulletType currentBullet = bulletType::Red;
    // The muzzle: where projectiles and the beam start.
    ck::Ref<ck::Object> shootPos;
    // The scene's main camera, taken on the first frame, for the ray through the touch point.
    ck::Ref<ck::Camera> mainCam;
    // Seconds gathered toward the next shot of the current burst, the time beyond the last
    // interval included (see cadence.h).
    float timer = 0;
    // Base interval between shots at fire-rate level 0, and the interval in use.
    float FireRate = 0.1f;
    float fireRate = 0.1f;
    // True while the trigger is held.
    bool shooting = false;
    // A shot sound the scene may set; the weapon code does not play it.
    std::shared_ptr<const ck::AudioClip> shootEffect;

    // Trigger on and a fresh interval.
    virtual void Shoot();
    // Flips the ammunition colour (recolouring the castle), trigger off, fresh interval.
    virtual void StopShoot();
    // The weapon's own StopShoot without the colour flip: a hold the player did not end (the page
    // hidden, focus lost) is no burst's end. Nothing when the trigger is off.
    void CancelShoot();

    void onFirstFrame() override;
    // Recomputes fireRate from the fire-rate track; every weapon does it the same way.
    void onActivate() final;
    void remapRefs(const ck::RefRemap& r) override;

protected:
    // The end of a hold, StopShoot's and CancelShoot's: a weapon with stop work of its own (the
    // beam's effects and sound) overrides this and calls the base's in its place, which flips the
    // ammunition colour when `flipColour`, then turns the trigger off with a fresh interval.
    virtual void endHold(bool flipColour);
};

// The interval in use for a weapon with base interval `FireRate` at the track's current level:
// FireRate - FireRate * (step * level). No bound is applied (level 10 at step 0.05 halves it).
float fireIntervalFor(float FireRate, const UpdateStructor& fireRateTrack);

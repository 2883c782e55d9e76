// Laser: the beam weapon. While the trigger is held it draws an animated beam from the weapon to
// the ground under the player's finger, shows a hit effect there and a muzzle effect at the weapon,
// plays the beam sound, and each fire interval damages the first enemy within 3 units of the
// beam's end with the current ammunition colour. All of its work runs in the physics step.
#pragma once

#include <cstdint>
#include <vector>

#include "game/weapons/weapon.h"
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"
#include "platform/picture/texture.h"

namespace ck {
class AudioSource;
class Collider;
class LineRenderer;
}  // namespace ck

class Laser : public ck::Cloneable<Laser, Weapon> {
public:
    // Radius of the damage sphere around the beam's end.
    static constexpr float kHitRadius = 3.0f;
    // The aim point lies this far beyond the ground point along world z, as for the gun.
    static constexpr float kAimAhead = 3.0f;

    Laser() { FireRate = 0.1f; }

    // The beam: the two-point line renderer of the laser's own object, taken on the first frame.
    ck::Ref<ck::LineRenderer> myLineRenderer;
    // The beam's aim point.
    ck::Vec3 target{};
    // Damage per tick.
    float damage = 1;
    // The frames of the beam animation, in order; at least one.
    std::vector<ck::TexturePtr> _textures;
    // Index of the frame shown.
    int animationStep = 0;
    // Animation frames per second, and time since the last frame change.
    float fps = 30;
    float fpsCounter = 0;
    // The beam's end marker: at the aim point while firing, at the muzzle otherwise.
    ck::Ref<ck::Object> pos2;
    // The beam sound.
    ck::Ref<ck::AudioSource> _audioSource;
    // Shown at the beam's end and at the muzzle while firing.
    ck::Ref<ck::Object> hitEffect;
    ck::Ref<ck::Object> muzzelEffect;
    // Kept for the scene's sake: the ground is recognised by its name, not by a layer.
    std::uint32_t groundMaskLayer = ~0u;

    // Muzzle effect on, trigger on, fresh interval, beam sound on. No damage at the press.
    void Shoot() override;
    // StopShoot (the base's) and CancelShoot end the hold through endHold below.

    // Main camera and the line renderer of this object.
    void onFirstFrame() override;
    // The beam: animation, aim, the two points, the damage cadence.
    void onPhysicsStep() override;
    void remapRefs(const ck::RefRemap& r) override;

protected:
    // The end of a hold: effects off, then the base's (the colour flip for StopShoot, trigger
    // off), then the sound off.
    void endHold(bool flipColour) override;

private:
    // One damage tick on the first enemy within kHitRadius of pos2.
    void Hit();
    // The aiming ray's hits and the colliders within reach of the end, in storage kept from
    // frame to frame.
    std::vector<ck::RayHit> _aimHits;
    std::vector<ck::Collider*> _inReach;
};

// TirBar: the projectile weapon. While the trigger is held it fires pooled projectiles from the
// muzzle at the ground under the player's finger: one at the press, then one each time the fire
// interval has passed (several in a frame longer than the interval). Each shot takes the current
// ammunition colour by choosing the template of that colour; what a shot does on arrival (one
// target or a bomb's area) is the template's.
#pragma once

#include <cstddef>
#include <vector>

#include "game/weapons/weapon.h"
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"

class TirBar : public ck::Cloneable<TirBar, Weapon> {
public:
    // Index of each colour's template in `bullet`.
    static constexpr std::size_t kBlueTemplate = 0;
    static constexpr std::size_t kRedTemplate = 1;
    // The aim point lies this far beyond the ground point along world z.
    static constexpr float kAimAhead = 3.0f;

    TirBar() = default;

    // Projectile templates: index 0 for Blue shots, index 1 for Red shots.
    std::vector<ck::Ref<ck::Object>> bullet;
    // The part of the gun that turns to face each aim point.
    ck::Ref<ck::Object> gun;
    // The aim point of the last shot.
    ck::Vec3 hitPos{};

    // Trigger on, fresh interval, and one shot at once.
    void Shoot() override;

    // The fire cadence (gated by the trigger only, not by play time).
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    // One projectile toward the ground point under the pointer, `flown` seconds along its flight;
    // nothing when the ray meets nothing.
    void shoot(float flown = 0);
    // The aiming ray's hits, in storage kept from shot to shot.
    std::vector<ck::RayHit> _aimHits;
};

// Builders of the weapon objects: the weapons with their muzzle, turning part and upgrade looks,
// the projectile templates of both colours, the effect templates, the beam, the weapon selector
// with the input, and the ground the weapons aim at. Tests and the full scene use the same ones.
//
// Weapon object layout (the selector and the fire-rate purchase rely on child 0):
//   <name>                 TirBar or Laser (the beam also has its LineRenderer and AudioSource)
//     child 0 "Looks"      holder of the upgrade looks
//       child 0 "Stand"      always shown
//       child 1 "Look0"      fire-rate levels 0-5   } inactive until the selector shows the one
//       child 2 "Look6"      levels 6-8             } for the current level
//       child 3 "Look9"      levels 9 and above     }
//     child 1 "Turret"     the turning part (the gun's `gun`)
//       child 0 "Muzzle"     shootPos
//     (beam only) "BeamEnd" (pos2), "BeamHit" (hitEffect); "BeamFlash" (muzzelEffect) under Muzzle
//
// Templates live under an inactive holder: they never run themselves, and since a clone has no
// parent, the pool's clones of them come out active.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/scene/weapon_values.h"
#include "game/weapons/aim.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ck {
class Button;
class Object;
class Scene;
}  // namespace ck

class GamePlay;
class GunManager;
class Laser;
class TirBar;
class Weapon;

// The holder of the templates (the ground's name, kGroundName, comes with the aim).
inline constexpr std::string_view kWeaponTemplatesName = "WeaponTemplates";

// The effects a projectile shows. The shot carries `flight` and, below it, `trail`, which
// outlives the shot where it arrived; both come from the pool.
struct EffectTemplates {
    ck::Ref<ck::Object> flight;
    ck::Ref<ck::Object> trail;
    ck::Ref<ck::Object> impact;
    ck::Ref<ck::Object> muzzle;  // may be empty
    ck::Ref<ck::Object> ground;  // bombs only
};

struct ProjectileGunObjects {
    ck::Ref<TirBar> gun;
    ck::Ref<ck::Object> blueTemplate;
    ck::Ref<ck::Object> redTemplate;
    EffectTemplates blueEffects;
    EffectTemplates redEffects;
};

// The inactive holder of every weapon template (made once; later calls return the same one).
ck::Object& weaponTemplateHolder(ck::Scene& scene);

// A weapon's object, inactive, named `name` at `position`, in the layout above: child 0 its looks,
// child 1 its turret with the muzzle. A weapon of a kind of its own adds its Weapon to it.
ck::Object& buildWeaponObject(ck::Scene& scene, const std::string& name, ck::Vec3 position,
                              float bodySize = 0.8f);

// The effect templates of one projectile colour, named `prefix` + "Flight" / "Impact" / "Muzzle" /
// "GroundBlast".
EffectTemplates buildEffectTemplates(ck::Scene& scene, std::string_view prefix, ck::Color colour,
                                     bool withMuzzle, bool withGround);

// A projectile template (Bullet, a dynamic rigid body without gravity and without a collider, so
// it flies straight and never reacts to collisions; a sphere mesh) under the template holder.
ck::Object& buildProjectileTemplate(ck::Scene& scene, const ProjectileSettings& settings,
                                    const EffectTemplates& effects);

// A projectile weapon (gun, bomb launcher, twin gun ...) with both colours' templates. Built
// inactive: the selector activates the selected weapon.
ProjectileGunObjects buildProjectileGun(ck::Scene& scene, const ProjectileGunSettings& settings);

// The beam weapon, built inactive, with `settings.textureCount` animation frames on its material.
ck::Ref<Laser> buildLaser(ck::Scene& scene, const LaserSettings& settings);

// The input and the weapon selector on one object named "Weapons", active: the selector picks the
// saved weapon at once, so the game manager must exist already.
struct WeaponSelectorObjects {
    ck::Ref<GamePlay> gamePlay;
    ck::Ref<GunManager> gunManager;
};
WeaponSelectorObjects buildWeaponSelector(ck::Scene& scene, std::vector<ck::Ref<Weapon>> weapons,
                                          ck::Ref<ck::Button> updateTarget = {});

// The four shop weapons in id order (gun, bomb launcher, beam, twin gun) with the builders' own
// values from weapon_values.h, for scenes without the scene's values; the full scene builds its
// weapons from the weapon table (weapon_table.h).
std::vector<ck::Ref<Weapon>> buildShopWeapons(ck::Scene& scene);

// A flat box named "Ground" whose top face is at y = 0: the camera ray's target.
ck::Object& buildGround(ck::Scene& scene, ck::Vec3 size = {60, 1, 120},
                        ck::Vec3 center = {0, 0, 30});

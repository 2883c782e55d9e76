// The values the game scene is set up with, one block per template or object, each with the reason
// for it. The field: the castle stands at z 2 facing +z, the enemies come from a spawn box about 40
// units up the field, the camera looks down the field from behind and above the castle.
//
// The pace they give, at the generator's own rules (groups of clamp(level / 2, 2, 7), the group
// interval 0.1 s shorter at every even level start, in 0.8..2.0 s):
//   level 1: 11 groups of 2 walkers in 22.5 s, then the boss. Left alone, the first pair reaches
//     the castle after about 12 s and the castle (100 hit points, 10 per attack and walker per
//     second) falls a few seconds after the third pair arrives, well inside the first minute.
//     Aimed at, a walker takes two shots and the gun fires ten a second, five times the pace the
//     walkers arrive at, so a player who fires the right colour wins with the castle whole.
//   level 10: groups of 5 every 1.5 s, more than three walkers a second for 50 s: the gun alone
//     no longer keeps up, the upgrades (fire rate, castle hit points, rage) must.
#pragma once

#include "game/scene/enemy_templates.h"
#include "game/scene/flow_objects.h"
#include "game/scene/weapon_values.h"
#include "platform/core/math.h"

namespace scene_values {

// --- enemies (speed is in world units per physics step of 0.02 s) ---

// Walkers of both colours are alike, so the colour is the only thing the player must read. Two
// shots of the gun (1 each) kill one; 4 units a second (±25 % per life, so a group strings out)
// cross the 41 units to the castle in about 10 s; ten attacks of 10 a second apart bring down an
// unupgraded castle.
inline constexpr EnemyTemplateValues kWalker{2, 10, 1, 0.08f, 0.02f, false, 1};
// The brute: a slower, tougher walker of either colour that hits harder, so a group is worth
// reading before it is shot at: five shots, 3 units a second, 20 a blow every 1.5 s.
inline constexpr EnemyTemplateValues kBrute{5, 20, 1.5f, 0.06f, 0.01f, false, 1.3f};
// The boss: comes at three quarters of the level, when the generator stops; 25 shots of its own
// colour (it heals on the other), half a walker's speed so the field is clear when it arrives,
// 25 a blow every 1.5 s, and half as tall again.
inline constexpr EnemyTemplateValues kBoss{25, 25, 1.5f, 0.04f, 0.0f, true, 1.5f};

// --- the generator ---

struct GeneratorValues {
    // The slowest interval the generator allows: level 1 is the gentlest it can be, and each even
    // level brings the next step down (1.9 at level 2, 1.5 at level 10, 0.8 from level 24).
    float enemyGenRate = 2.0f;
    // Far enough up the field that a walker takes about ten seconds to the castle, which is the
    // time the player has to read its colour and shoot.
    ck::Vec3 position{0, 0, 44};
    // A box 14 wide and 6 deep: a group spreads across the castle's width, never beyond the
    // castle's trigger (16 wide), so every walker that reaches the castle attacks it.
    ck::Vec3 size{7, 0, 3};
    // The point they walk to: just inside the castle's trigger, so each one stops on touching it.
    ck::Vec3 destination{0, 0, 1};
};

// --- the castle, pool and audio: the flow builder's defaults are the game's ---

inline FlowValues flowValues() {
    return FlowValues{};
}

// --- weapons ---

// The weapons stand low behind the castle's wall. A shot stops about three units short of its aim
// point along its path, so a muzzle high over the field would stop shots meant for walkers at the
// wall well above their heads; from 2.5 units up they arrive at body height there, and at knee
// height far up the field.
inline constexpr ck::Vec3 kWeaponPosition{0, 2.5f, -1.5f};

// Shots fly at 100 units a second: 2 units a physics step, so a shot stops between 1 and 3 units
// short of its aim point (3 units past the ground point), within a walker's reach of the ground
// point; and 0.4 s up the field, so the player leads a walker by under two units and few shots are
// still in the air at a target that is already dead. Faster shots stop less predictably (a step of
// 3 units spreads the stop over 3), slower ones need a long lead and waste more on dead targets.
inline constexpr float kShotSpeed = 100;

// The projectile gun (id 0), the default weapon: the weapon builders' values, faster shots.
inline ProjectileGunSettings gunValues() {
    ProjectileGunSettings settings = projectileGunValues();
    settings.position = kWeaponPosition;
    settings.projectile.speed = kShotSpeed;
    return settings;
}
// The beam (id 1) deals its ticks where the finger is, no flight: the builders' values.
inline LaserSettings beamValues() {
    LaserSettings settings = laserValues();
    settings.position = kWeaponPosition;
    return settings;
}
// The bomb launcher (id 2): its bombs stay slow (60, a lob) since their blast of 4 units forgives
// the lead; the builders' other values.
inline ProjectileGunSettings bombValues() {
    ProjectileGunSettings settings = bombLauncherValues();
    settings.position = kWeaponPosition;
    settings.projectile.speed = 60;
    return settings;
}
// The twin gun (id 3): the fourth weapon, twice the gun's rate at half its damage, with the gun's
// shot speed so the two aim alike.
inline ProjectileGunSettings twinValues() {
    ProjectileGunSettings settings = twinGunValues();
    settings.position = kWeaponPosition;
    settings.projectile.speed = kShotSpeed;
    return settings;
}

// --- rage ---

struct RageValues {
    // A meter that fills with twenty counted hits (ten walkers) and empties with wrong ones.
    float rageStep = 0.05f;
    // Three seconds of every hit counting: long enough to clear a mixed group, short enough that
    // the colour rule still decides most of a level.
    float RagePeriod = 3;
};

// --- camera and ground ---

struct CameraValues {
    // Behind and above the castle, looking down the field: on a 1080 × 1920 portrait screen the
    // castle fills the lower part and the spawn box sits above the middle, below the HUD.
    ck::Vec3 position{0, 24, -16};
    ck::Vec3 lookAt{0, 0, 24};
    float fieldOfView = 60;
    float farClip = 500;
};

struct GroundValues {
    // From behind the camera to well past the spawn box, so the ray under any point of the
    // screen below the horizon finds it.
    ck::Vec3 size{80, 1, 160};
    ck::Vec3 center{0, 0, 50};
};

}  // namespace scene_values

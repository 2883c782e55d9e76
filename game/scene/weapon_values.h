// The settings the player's weapons are built with, and each weapon's make of them. The builders
// in weapon_objects.h take these as plain settings, so a test can change one number, and the
// weapon table (weapon_table.h) puts the scene's values into them, so a weapon of its own design
// (the twin gun) needs no builder of its own.
//
// The four weapons of the shop, by id: 0 the projectile gun, 1 the bomb launcher, 2 the beam,
// 3 the twin gun (a fast, light projectile gun).
#pragma once

#include <string>

#include "game/core/bullet_type.h"
#include "platform/core/math.h"

// One projectile template. `name` is also its pool key: the pool files its clones under
// name + "(Clone)", so every template needs a name of its own.
struct ProjectileSettings {
    std::string name;
    bulletType type = bulletType::Red;
    float damage = 1;
    // One physics step (0.02 s) must travel less than 6 units, the arrival sphere's diameter, or
    // a projectile can step over its arrival point: keep speed well below 300.
    float speed = 60;
    float radios = 1;
    bool isBomb = false;
    // Diameter the projectile is drawn at (its colour follows `type`).
    float size = 0.3f;
};

struct ProjectileGunSettings {
    std::string name = "TirBar";
    // Base interval between shots at fire-rate level 0.
    float FireRate = 0.1f;
    ck::Vec3 position{0, 2, -2};
    // The two templates; the builder fills in type and name from `name` and the colour.
    ProjectileSettings projectile;
    // A flash at the weapon for each shot.
    bool withMuzzleEffect = true;
    // Size of the gun's body and turret, so launchers look different from guns.
    float bodySize = 0.8f;
};

struct LaserSettings {
    std::string name = "Laser";
    float FireRate = 0.1f;
    float damage = 1;
    ck::Vec3 position{0, 2, -2};
    // Frames of the beam animation, and the rate they change at.
    int textureCount = 3;
    float fps = 30;
};

// Projectile gun (id 0): ten shots a second at level 0, each the damage of one enemy hit. A small
// sphere so that one shot means one target.
ProjectileGunSettings projectileGunValues();
// Bomb launcher (id 1): two shots a second, slower projectiles, and a sphere of 4 units so a bomb
// lands among a group; more damage per enemy since it fires a fifth as often.
ProjectileGunSettings bombLauncherValues();
// Twin gun (id 3): shots twice as often as the projectile gun at half the damage: the same damage
// per second, smoother against many weak enemies.
ProjectileGunSettings twinGunValues();
// Beam (id 2): a tick every interval on the first enemy near the beam's end.
LaserSettings laserValues();

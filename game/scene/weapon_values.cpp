// The weapons' values; the reasons sit next to the declarations in weapon_values.h.
#include "game/scene/weapon_values.h"

// Fills in the tuning that the weapon builders consume, one function per weapon, each returning a
// fresh copy. Fields not set keep their struct defaults; the projectile's type and name are left
// out because buildProjectileGun sets them per colour, turning "TirBar" into "TirBarBlueBullet"
// and "TirBarRedBullet".
ProjectileGunSettings projectileGunValues() {
    ProjectileGunSettings settings;
    settings.name = "TirBar";
    settings.FireRate = 0.1f;
    settings.projectile.damage = 1;
    settings.projectile.speed = 60;
    settings.projectile.radios = 1;
    settings.projectile.size = 0.3f;
    return settings;
}

ProjectileGunSettings bombLauncherValues() {
    ProjectileGunSettings settings;
    settings.name = "Bomb";
    settings.FireRate = 0.5f;
    settings.projectile.damage = 3;
    settings.projectile.speed = 30;
    settings.projectile.radios = 4;
    // Also makes buildProjectileGun create the ground blast effect for both colours.
    settings.projectile.isBomb = true;
    settings.projectile.size = 0.6f;
    settings.bodySize = 1.1f;
    return settings;
}

ProjectileGunSettings twinGunValues() {
    ProjectileGunSettings settings;
    settings.name = "TwinGun";
    settings.FireRate = 0.05f;
    settings.projectile.damage = 0.5f;
    settings.projectile.speed = 80;
    settings.projectile.radios = 1;
    settings.projectile.size = 0.2f;
    settings.bodySize = 0.7f;
    return settings;
}

LaserSettings laserValues() {
    LaserSettings settings;
    settings.name = "Laser";
    settings.FireRate = 0.1f;
    settings.damage = 1;
    // Gives frames BeamFrame0 to BeamFrame2; buildLaser raises a count below 1 to 1.
    settings.textureCount = 3;
    settings.fps = 30;
    return settings;
}

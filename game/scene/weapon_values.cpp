// The weapons' values; the reasons sit next to the declarations in weapon_values.h.
#include "game/scene/weapon_values.h"

ProjectileGunSpec projectileGunValues() {
    ProjectileGunSpec spec;
    spec.name = "TirBar";
    spec.FireRate = 0.1f;
    spec.projectile.damage = 1;
    spec.projectile.speed = 60;
    spec.projectile.radios = 1;
    spec.projectile.size = 0.3f;
    return spec;
}

ProjectileGunSpec bombLauncherValues() {
    ProjectileGunSpec spec;
    spec.name = "Bomb";
    spec.FireRate = 0.5f;
    spec.projectile.damage = 3;
    spec.projectile.speed = 30;
    spec.projectile.radios = 4;
    spec.projectile.isBomb = true;
    spec.projectile.size = 0.6f;
    spec.bodySize = 1.1f;
    return spec;
}

ProjectileGunSpec twinGunValues() {
    ProjectileGunSpec spec;
    spec.name = "TwinGun";
    spec.FireRate = 0.05f;
    spec.projectile.damage = 0.5f;
    spec.projectile.speed = 80;
    spec.projectile.radios = 1;
    spec.projectile.size = 0.2f;
    spec.bodySize = 0.7f;
    return spec;
}

LaserSpec laserValues() {
    LaserSpec spec;
    spec.name = "Laser";
    spec.FireRate = 0.1f;
    spec.damage = 1;
    spec.textureCount = 3;
    spec.fps = 30;
    return spec;
}

// The weapons' builder settings with the scene's values put in.
#include "game/scene/scene_values.h"

namespace scene_values {

namespace {

// Each function takes a weapon's builder settings and overwrites only what the scene decides, so
// every other field keeps the builder's value. The projectile weapons share withValues, which
// works on its own copy; the beam sets its fields directly. Position is common to the whole set,
// while damage and interval are each weapon's own.
ProjectileGunSettings withValues(ProjectileGunSettings settings, const WeaponSetValues& all,
                                 const ShooterValues& own) {
    settings.position = all.position;
    // FireRate holds the interval.
    settings.FireRate = own.interval;
    settings.projectile.damage = own.damage;
    settings.projectile.speed = own.speed;
    settings.projectile.radios = own.radius;
    return settings;
}

}  // namespace

ProjectileGunSettings gunValues(const WeaponSetValues& values) {
    return withValues(projectileGunValues(), values, values.gun);
}

LaserSettings beamValues(const WeaponSetValues& values) {
    LaserSettings settings = laserValues();
    settings.position = values.position;
    settings.damage = values.beam.damage;
    settings.FireRate = values.beam.interval;
    return settings;
}

ProjectileGunSettings bombValues(const WeaponSetValues& values) {
    return withValues(bombLauncherValues(), values, values.bomb);
}

ProjectileGunSettings twinValues(const WeaponSetValues& values) {
    return withValues(twinGunValues(), values, values.twin);
}

}  // namespace scene_values

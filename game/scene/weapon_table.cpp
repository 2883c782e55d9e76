// The weapon table: each weapon's row and its builder.
#include "game/scene/weapon_table.h"

#include <cstdio>
#include <iterator>
#include <tuple>

#include "game/castle/unlock_progress.h"
#include "game/core/rule_values.h"
#include "game/scene/weapon_objects.h"
#include "game/scene/weapon_values.h"
#include "game/weapons/laser.h"
#include "game/weapons/tir_bar.h"
#include "game/weapons/weapon.h"

namespace {

// A projectile gun of `base`'s make (weapon_values.h) with the scene's values.
ck::Ref<Weapon> projectileGun(ck::Scene& scene, ProjectileGunSettings base, ck::Vec3 position,
                              const WeaponValues& own) {
    // `base` is the caller's own copy, so these writes reach no other weapon. What isn't set here
    // keeps the make's value: the name that prefixes the templates' pool keys, the body size, the
    // muzzle flash and whether the shot is a bomb.
    base.position = position;
    base.FireRate = own.interval;
    // The builder copies this projectile once for blue and once for red, filling in type and name
    // itself, so both colours share these numbers.
    base.projectile.damage = own.damage;
    base.projectile.speed = own.speed;
    base.projectile.radios = own.radius;
    // Only the gun's Ref is passed on. The two bullet templates stay in the scene under the
    // template holder, where the gun's `bullet` slots refer to them.
    return buildProjectileGun(scene, base).gun;
}

ck::Ref<Weapon> gun(ck::Scene& scene, ck::Vec3 position, const WeaponValues& own) {
    return projectileGun(scene, projectileGunValues(), position, own);
}

ck::Ref<Weapon> bombLauncher(ck::Scene& scene, ck::Vec3 position, const WeaponValues& own) {
    return projectileGun(scene, bombLauncherValues(), position, own);
}

ck::Ref<Weapon> twinGun(ck::Scene& scene, ck::Vec3 position, const WeaponValues& own) {
    return projectileGun(scene, twinGunValues(), position, own);
}

// Takes the same parameters as the gun builders so that it fits the row's `build` pointer, but
// reads only damage and interval. The frame count and rate stay as laserValues() gives them.
ck::Ref<Weapon> beam(ck::Scene& scene, ck::Vec3 position, const WeaponValues& own) {
    LaserSettings settings = laserValues();
    settings.position = position;
    settings.damage = own.damage;
    settings.FireRate = own.interval;
    return buildLaser(scene, settings);
}

using ck::paint::Icon;

// A row's place is not its id: kWeapons[1] is the beam, id 2. Look rows up with weaponRow().
// Fields a row leaves out keep WeaponRow's defaults, such as the gun's empty price name.
const WeaponRow kWeapons[] = {
    {.id = 0,
     .group = "gun",
     .values = {1, 100, 1, 0.1f},
     .damageReason = "a shot is one enemy hit",
     .speedReason = "units a second: 2 a physics step, so a shot stops within a walker's reach of "
                    "its point, 0.4 s up the field so few shots are still in the air at a dead "
                    "target",
     .radiusReason = "a small hit sphere, so one shot means one target",
     .intervalReason = "seconds between shots at fire-rate level 0: ten a second",
     .icon = Icon::Gun,
     .special = [](const WeaponValues&) { return std::string("Single shots"); },
     .build = gun},
    {.id = 2,
     .group = "beam",
     .values = {1, 60, 1, 0.1f},
     .projectiles = false,
     .damageReason = "a tick is one enemy hit",
     .intervalReason = "a tick every tenth of a second on the first enemy near the beam's end",
     .priceName = "weapon2",
     .priceReason = "the second shop weapon's price",
     .icon = Icon::Beam,
     .special = [](const WeaponValues&) { return std::string("Instant beam"); },
     .build = beam},
    {.id = 1,
     .group = "bomb",
     .values = {3, 60, 4, 0.5f},
     .damageReason = "more damage per enemy, since it fires a fifth as often",
     .speedReason = "a slow lob: the blast forgives the lead",
     .radiusReason = "a blast of 4 units lands among a group",
     .intervalReason = "two shots a second",
     .priceName = "weapon1",
     .priceReason =
         "the first shop weapon's price in coins: about one and a half wins' pay where it unlocks",
     .icon = Icon::Rocket,
     .special =
         [](const WeaponValues& own) {
             char splash[32];
             // Uses the values passed in, not the row's, so the text follows a changed radius. It
             // is rounded to whole units: 4 gives "Splash 4 m", 3.6 gives the same.
             std::snprintf(splash, sizeof splash, "Splash %.0f m", static_cast<double>(own.radius));
             return std::string(splash);
         },
     .build = bombLauncher},
    {.id = 3,
     .group = "twin",
     .values = {0.5f, 100, 1, 0.05f},
     .damageReason = "half the gun's damage at twice its rate: the same damage a second, "
                     "smoother against many weak enemies",
     .speedReason = "the gun's shot speed, so the two aim alike",
     .radiusReason = "the gun's hit sphere",
     .intervalReason = "twenty shots a second",
     .priceName = "weapon3",
     .priceReason = "the third shop weapon's price",
     .icon = Icon::Bullet,
     .special = [](const WeaponValues&) { return std::string("Two barrels"); },
     .build = twinGun},
};

// One name per weapon (the unlocks' names are the shop cards'), and one price per sold weapon.
static_assert(std::size(kWeapons) == std::size(kWeaponNames));
// The extra one is weapon 0, which has no price: four rows need three prices.
static_assert(std::size(kWeapons) ==
              std::tuple_size_v<decltype(rule_values::ShopValues::weaponPrices)> + 1);

}  // namespace

std::span<const WeaponRow> weaponTable() {
    return kWeapons;
}

// Searches by id because the rows are not in id order; a negative or too large id ends in nullptr,
// which callers must check.
const WeaponRow* weaponRow(int id) {
    for (const WeaponRow& row : kWeapons)
        if (row.id == id) return &row;
    return nullptr;
}

int weaponCount() {
    return static_cast<int>(std::size(kWeapons));
}

std::vector<WeaponValues> defaultWeaponValues() {
    std::vector<WeaponValues> byId(std::size(kWeapons));
    // Each row lands in its id's slot, so the beam, second in the table, fills slot 2. An id
    // outside the table's size makes at() throw; a repeated id would overwrite one slot and leave
    // another at WeaponValues' defaults.
    for (const WeaponRow& row : kWeapons) byId.at(static_cast<std::size_t>(row.id)) = row.values;
    return byId;
}

// The player's weapons in one table: for each its id, its values and why they are what they are,
// how it is built, and its shop card. The scene builds the weapons from it in id order, the shop
// and the result screen draw their pictures from it, and the values document (`chromakeep values`)
// prints and reads each weapon's values under its group. A weapon's name is its unlock name
// (kWeaponNames) and its price a rule (the shop's weaponPrices), both in core/rule_values.h.
//
// A new weapon is a row in weapon_table.cpp with its builder there (a projectile gun of its own
// make, or a Weapon of its own kind, game/weapons/<weapon>, on buildWeaponObject); its id is the
// next one, its name goes in kWeaponNames and its price in the rules' weaponPrices.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/picture/paint.h"

namespace ck {
class Scene;
}

class Weapon;

// What the scene sets of a weapon. A beam has no projectiles: its speed and radius are unused.
struct WeaponValues {
    float damage = 1;
    float speed = 60;       // of its projectiles, world units a second
    float radius = 1;       // of its projectiles' hit sphere
    float interval = 0.1f;  // between shots at fire-rate level 0, seconds
};

struct WeaponRow {
    // Its index in GunManager's weapons, its shop id and its WeaponsName; 0 is owned from the
    // start, the others are sold and unlocked in id order.
    int id = 0;
    // Its group in the values document ("gun" for "gun.damage").
    std::string_view group = {};
    WeaponValues values = {};
    // Whether it fires projectiles, whose speed and radius the document then holds.
    bool projectiles = true;
    // The reason for each value in the document.
    std::string_view damageReason = {}, speedReason = {}, radiusReason = {}, intervalReason = {};
    // Sold weapons (id 1 on): the name of its price in the document ("weapon1") and its reason.
    std::string_view priceName = {}, priceReason = {};
    // Its picture in the shop and on the result screen.
    ck::paint::Icon icon = ck::paint::Icon::Gun;
    // What its shop card tells of it besides its damage and shots a second.
    std::string (*special)(const WeaponValues&) = nullptr;
    // Builds it inactive at `position` with `values` (the selector activates the selected one).
    ck::Ref<Weapon> (*build)(ck::Scene&, ck::Vec3 position, const WeaponValues&) = nullptr;
};

// Every weapon, in the values document's order (the beam's group comes before the bomb
// launcher's, as it did when the beam was weapon 1); ids run from 0 without a gap.
std::span<const WeaponRow> weaponTable();
// The row of weapon `id`, or nullptr when there is none.
const WeaponRow* weaponRow(int id);
int weaponCount();
// Each weapon's values by id, as the table gives them.
std::vector<WeaponValues> defaultWeaponValues();

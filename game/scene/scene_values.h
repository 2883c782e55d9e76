// The values the game scene is set up with, where the game's rules leave them to the scene: the
// enemy templates, the generator, the castle, the audio channels and the weapons. SceneValues
// holds them all; its defaults are the game's own. The reason for each value, with the range it
// may take, is in scene_value_table.h, which `chromakeep values` prints and `--values FILE` reads;
// the weapons' and the enemy kinds' come from their tables (weapon_table.h, enemy_kinds.h).
//
// The field: the castle stands at z 2 facing +z, the enemies come from a spawn box about 40 units
// up the field, the camera looks down the field from behind and above the castle.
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

#include <vector>

#include "game/core/rule_values.h"
#include "game/scene/enemy_templates.h"
#include "game/scene/flow_objects.h"
#include "game/scene/weapon_table.h"
#include "platform/core/math.h"

namespace scene_values {

// --- enemies (speed is in world units per physics step of 0.02 s) ---

inline constexpr EnemyTemplateValues kWalker{2, 10, 1, 0.08f, 0.02f, false, 1};
inline constexpr EnemyTemplateValues kBrute{5, 20, 1.5f, 0.06f, 0.01f, false, 1.3f};
inline constexpr EnemyTemplateValues kBoss{25, 25, 1.5f, 0.04f, 0.0f, true, 1.5f};

// --- the generator ---

struct GeneratorValues {
    float enemyGenRate = 2.0f;
    ck::Vec3 position{0, 0, 44};
    ck::Vec3 size{7, 0, 3};
    ck::Vec3 destination{0, 0, 1};
};

// --- weapons ---

struct WeaponSetValues {
    ck::Vec3 position{0, 2.5f, -1.5f};
    // Each weapon's own values by id; the defaults and their reasons are the weapon table's
    // (weapon_table.h).
    std::vector<WeaponValues> byId = defaultWeaponValues();
};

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
    // On a screen wider than high: farther back and higher, through a lens a third as wide, so
    // the field from the spawn box to the whole castle fills the height. At 915 × 412 a walker at
    // the far edge of the spawn box is 25 px tall (11 with the upright view), the castle's top
    // hides the ground up to 19 units out (13.5 upright; walkers' heads still show over it), and
    // the level bar stays clear of the box.
    ck::Vec3 landscapePosition{0, 38, -50};
    ck::Vec3 landscapeLookAt{0, 0, 23};
    float landscapeFieldOfView = 18;
    float farClip = 500;
};

struct GroundValues {
    // From behind the camera to well past the spawn box, so the ray under any point of the
    // screen below the horizon finds it.
    ck::Vec3 size{80, 1, 160};
    ck::Vec3 center{0, 0, 50};
};

}  // namespace scene_values

// Everything of the scene a designer may change without touching the rules.
struct SceneValues {
    EnemyTemplateValues walker = scene_values::kWalker;
    EnemyTemplateValues brute = scene_values::kBrute;
    EnemyTemplateValues boss = scene_values::kBoss;
    scene_values::GeneratorValues generator;
    // The castle's base hit points, place and trigger, and the audio channels.
    FlowValues flow;
    scene_values::WeaponSetValues weapons;
    // The rules' numbers that shape the curve (rule_values.h): the standard design of the game.
    RuleValues rules;
};

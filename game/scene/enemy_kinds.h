// The enemy kinds in one table: for each its group in the values document with the reason for
// each of its values, the templates it is built as (one of each ammunition colour), and its place
// in the generator's draw. The scene builds the templates and the generator's lists from it, and
// the values document prints and reads each kind's values under its group.
//
// A new enemy kind is a row in enemy_kinds.cpp and its values in SceneValues (scene_values.h); a
// kind with behaviour of its own adds its Enemy subclass (game/enemies/<kind>) and builds its
// templates with buildEnemyTemplateOf.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "game/core/bullet_type.h"
#include "game/scene/enemy_templates.h"

namespace ck {
class Object;
class Scene;
}  // namespace ck

struct SceneValues;

struct EnemyKindRow {
    // Its group in the values document ("walker" for "walker.hp") and its values in SceneValues.
    std::string_view group = {};
    EnemyTemplateValues SceneValues::*values = nullptr;
    // The reason for each value in the document.
    std::string_view hpReason = {}, damageReason = {}, rateReason = {}, speedReason = {},
                     spreadReason = {}, scaleReason = {};
    // Its templates are named prefix + "Red" and prefix + "Blue" (pool keys, so unique).
    std::string_view namePrefix = {};
    // Builds one template (an Enemy or a Boss) of `colour`.
    ck::Object& (*build)(ck::Scene&, const std::string& name, bulletType colour,
                         const EnemyTemplateValues&, ck::Object* parent) = nullptr;
    // How often each colour's template is in the generator's draw of a group's kind (the draw is
    // uniform over the list); 0 for bosses, which the generator sends one of at the level's end.
    int draws = 0;
};

// Every kind, in the values document's order.
std::span<const EnemyKindRow> enemyKinds();

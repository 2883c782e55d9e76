// The enemy and boss templates: real objects in the layout Enemy relies on, kept inactive in the
// scene for the pool to clone. The full scene and the tests build them with the same functions.
//
//   <name>                      enemy root (inactive template)
//     Body                      Enemy or Boss, EnemyAI marker, AnimationController, the main
//                               collider (solid capsule) and a kinematic rigid body
//       Armature                child 0, shown only while the enemy lies dead: the ragdoll
//         Hips, Chest, Head, LeftLeg, RightLeg     a collider + rigid body each
//       Mesh                    child 1: the SkinnedMeshRenderer, one bone per limb
//     HealthBarCanvas           bosses only: a world canvas with the "HealthBar" image
// Keeping the limbs under the hidden armature keeps them out of the physics world while the enemy
// walks, so a field of thousands of enemies costs one kinematic capsule each.
#pragma once

#include <string>

#include "game/core/bullet_type.h"
#include "platform/core/ref.h"

namespace ck {
class Object;
class Scene;
}  // namespace ck

class Enemy;

// Every value a template carries, in one place.
struct EnemyTemplateValues {
    float hp = 3;
    float damage = 10;
    float damageRate = 1;
    // World units per physics step (not per second).
    float speed = 0.08f;
    float speedRange = 0.02f;
    bool isBoss = false;
    // Uniform scale of the whole figure.
    float scale = 1;
};

// Walkers: three hits of the gun's standard shot kill one, and at 4 units per second (0.08 per
// 0.02 s step, ±25 % per life so a group spreads out) one crosses the 40 units from the spawn box
// to the castle in about 10 s, well inside the first 30 s level. Ten attacks of 10 hit points a
// second apart bring down the 100 hit points of an unupgraded castle.
inline constexpr EnemyTemplateValues kWalkerValues{3, 10, 1, 0.08f, 0.02f, false, 1};
// The boss: ten times a walker's hit points (it heals on wrong-colour hits), walks at half speed
// with no spread so it arrives as the last of the level, hits harder and slower, stands half as
// tall again, and uses the weaker death kick.
inline constexpr EnemyTemplateValues kBossValues{30, 25, 1.5f, 0.04f, 0.0f, true, 1.5f};

// Builds one inactive template named `name` (pool keys are names, so each must be unique).
ck::Object& buildEnemyTemplate(ck::Scene& scene, const std::string& name, bulletType colour,
                               const EnemyTemplateValues& values = kWalkerValues,
                               ck::Object* parent = nullptr);
// What a kind adds to a template's body: its Enemy, or a subclass of it with the kind's own
// behaviour (game/enemies/<kind>), as Boss is.
using EnemyBodyAdder = Enemy& (*)(ck::Object& body);
// The same layout with the enemy `addBody` adds on the body: a kind of its own builds its
// templates through this.
ck::Object& buildEnemyTemplateOf(ck::Scene& scene, const std::string& name, bulletType colour,
                                 const EnemyTemplateValues& values, ck::Object* parent,
                                 EnemyBodyAdder addBody);
// The same layout with Boss on the body and its health bar over its head.
ck::Object& buildBossTemplate(ck::Scene& scene, const std::string& name, bulletType colour,
                              const EnemyTemplateValues& values = kBossValues,
                              ck::Object* parent = nullptr);

// The game's set: a red and a blue walker and one boss.
struct EnemyTemplates {
    ck::Ref<ck::Object> red;
    ck::Ref<ck::Object> blue;
    ck::Ref<ck::Object> boss;
};
EnemyTemplates buildEnemyTemplates(ck::Scene& scene, ck::Object* parent = nullptr);

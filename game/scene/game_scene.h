// The whole game scene: every object, template and value the game is set up with, composed from
// the builders of each part (flow, enemies, weapons, economy) in the order the game needs.
//
// Creation order: the game manager's object is activated first (its creation loads the upgrade
// tracks that the castle, the weapons and the rage system read when they activate), then the
// pool, audio, castle and screens, then the rest. The values each template is given live in
// scene_values.h, and the reason for each in scene_value_table.h.
#pragma once

#include <vector>

#include "game/scene/enemy_templates.h"
#include "game/scene/feel_objects.h"
#include "game/scene/flow_objects.h"
#include "game/scene/gentle_design.h"
#include "game/scene/result_objects.h"
#include "game/scene/scene_values.h"
#include "game/scene/shop_objects.h"
#include "game/scene/weapon_objects.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ck {
class Camera;
class Image;
class Object;
class Scene;
}  // namespace ck

class AdsInitializer;
class ColourMarks;
class EnemyGenerator;
class FlameThrowerController;
class KheshabController;
class RageSystem;
class Weapon;
namespace JobSystem {
class EnemyAIController;
}

// What the app and the tests reach in the built scene. Every member is set once the scene is built.
struct GameSceneObjects {
    FlowObjects flow;
    EnemyTemplates enemyTemplates;
    // The generator's lists, by the enemy kinds (enemy_kinds.h): walkers and brutes, bosses.
    std::vector<ck::Ref<ck::Object>> enemyTemplateList;
    std::vector<ck::Ref<ck::Object>> bossTemplateList;
    ck::Ref<EnemyGenerator> generator;
    ck::Ref<ck::Object> destination;
    ck::Ref<JobSystem::EnemyAIController> enemyJob;

    std::vector<ck::Ref<Weapon>> weapons;  // by id (weapon_table.h)
    WeaponSelectorObjects selector;
    ck::Ref<ck::Object> ground;
    ck::Ref<ck::Camera> camera;

    ck::Ref<RageSystem> rageSystem;
    ck::Ref<ck::Image> rageSlider;
    ck::Ref<KheshabController> colourQueue;
    ck::Ref<FlameThrowerController> flameThrower;
    ck::Ref<AdsInitializer> adsInitializer;

    ShopObjects shop;
    ResultObjects result;
    // What only shows or sounds: settings, cues, feel sounds, the interstitial card.
    FeelObjects feel;
    // The colour-blind cue's keeper (see colour_mark_objects.h).
    ck::Ref<ColourMarks> colourMarks;
};

// Builds the whole game into `scene`, which must already hold the engine systems the game uses
// (log, random source, store, physics, input, screen, audio mixer, job scheduler, UI input; the
// ad system is optional). It adds the game's own systems (GameEvents, ck::ViewShake) when the scene
// has none. Returns with everything active that should be. `values` (scene_values.h): what the
// scene is set up with; the defaults are the game's own.
// `gentle` is the design a player may choose in Settings (the standard one is values.rules).
GameSceneObjects buildGameScene(ck::Scene& scene, const SceneValues& values = {},
                                const RuleValues& gentle = gentleRules());

// The smallest portrait screen, in pixels, on which the whole layout of every screen shows (on its
// side, the landscape layout needs the same turned: 400 x 225): below it the canvas stops
// shrinking (its texts would no longer read) and cuts the layout at the edges, so a control may
// lie off the screen.
ck::Vec2 smallestWholeLayoutScreen();
// Whether the whole layout shows on a screen of `screen` pixels.
bool holdsWholeLayout(ck::Vec2 screen);

// The game scene composed from the parts' builders, in the order the game needs: the flow objects
// with the game manager first, then the field (ground, camera, castle's flame), the enemies and
// their generator, the weapons, and the screens' contents.
#include "game/scene/game_scene.h"

#include <cassert>
#include <string>

#include "game/core/game_events.h"
#include "game/core/rule_values.h"
#include "game/enemies/enemy_ai_controller.h"
#include "game/enemies/enemy_generator.h"
#include "game/feel/saved_game_view.h"
#include "game/feel/settings.h"
#include "game/flow/game_manager.h"
#include "game/scene/coin_note_objects.h"
#include "game/scene/colour_mark_objects.h"
#include "game/scene/economy_objects.h"
#include "game/scene/economy_values.h"
#include "game/scene/enemy_kinds.h"
#include "game/scene/field_framing.h"
#include "game/scene/gentle_design.h"
#include "game/scene/rage_flame.h"
#include "game/scene/scene_values.h"
#include "game/scene/screen_layout.h"
#include "game/scene/upgrade_buttons.h"
#include "game/scene/weapon_table.h"
#include "game/weapons/flame_thrower_controller.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/kheshab_controller.h"
#include "game/weapons/laser.h"
#include "game/weapons/rage_system.h"
#include "game/weapons/tir_bar.h"
#include "game/weapons/weapon.h"
#include "platform/audio/synth.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/input/camera.h"
#include "platform/picture/paint.h"
#include "platform/render/view_shake.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"

namespace {

// The scene's values of `weapon`; the table's own when the scene holds none for it.
const WeaponValues& weaponValues(const scene_values::WeaponSetValues& v, const WeaponRow& weapon) {
    const auto id = static_cast<std::size_t>(weapon.id);
    return id < v.byId.size() ? v.byId[id] : weapon.values;
}

void buildField(ck::Scene& scene, GameSceneObjects& out) {
    const scene_values::GroundValues ground;
    out.ground = buildGround(scene, ground.size, ground.center).ref();

    const scene_values::CameraValues view;
    ck::Object& cameraObject = scene.createObject("MainCamera");
    cameraObject.setTag(ck::Camera::kMainTag);
    cameraObject.setLocalPosition(view.position);
    cameraObject.setLocalRotation(ck::lookRotation(view.lookAt - view.position));
    ck::Camera& camera = cameraObject.add<ck::Camera>();
    camera.fieldOfView = view.fieldOfView;
    camera.farClip = view.farClip;
    FieldFraming& framing = cameraObject.add<FieldFraming>();
    framing.upright = {view.position, view.lookAt, view.fieldOfView};
    framing.onItsSide = {view.landscapePosition, view.landscapeLookAt, view.landscapeFieldOfView};
    out.camera = ck::ref(camera);
}

// The rage meter sits on the play screen under the level bar; the rage system itself lives on an
// object of its own that stays active, so a rage mode that outlasts its level runs out on time.
void buildRage(ck::Scene& scene, GameSceneObjects& out) {
    const scene_values::RageValues values;
    ck::Object& play = *out.flow.play;
    ck::Object& back = scene.createObject("RageMeterBack", &play);
    back.add<ck::UiRect>(ck::Vec2{0.5f, 0}, ck::Vec2{0, 240}, ck::Vec2{420, 44}, ck::Vec2{0.5f, 0});
    // On its side the field fills the height right up to the level bar: the meter moves to the
    // left, under the coins and the level's earnings, where it keeps off the spawn box and the
    // pause screen's title.
    placeInLandscape(back, ck::UiRect({0, 0}, {40, 175}, {420, 44}, {0, 0}));
    back.add<ck::Image>(ck::Sprite(ck::paint::solid("RageMeterBack", {0.15f, 0.1f, 0.1f, 0.8f})))
        .raycastTarget = false;
    ck::Object& meter = scene.createObject("RageMeter", &back);
    meter.add<ck::UiRect>().stretch(4, 4, 4, 4);
    ck::Image& fill =
        meter.add<ck::Image>(ck::Sprite(ck::paint::solid("RageMeter", {1, 0.45f, 0.1f, 1})));
    fill.fillMethod = ck::FillMethod::Horizontal;
    fill.raycastTarget = false;
    fill.setFillAmount(0);
    out.rageSlider = ck::ref(fill);
    // Named on the bar itself: an empty meter is otherwise an unexplained dark strip.
    ck::Object& caption = scene.createObject("RageMeterCaption", &back);
    caption.add<ck::UiRect>().stretch();
    ck::TextLabel& text = caption.add<ck::TextLabel>("RAGE", 36, ck::Color{1, 1, 1, 0.8f});
    text.bold = true;

    ck::Object& holder = scene.createObject("RageSystem", nullptr, false);
    RageSystem& rage = holder.add<RageSystem>();
    rage.rageSlider = out.rageSlider;
    rage.rageStep = values.rageStep;
    rage.RagePeriod = values.RagePeriod;
    rage.ragePeriod = values.RagePeriod;
    rage.rageEffect = ck::synth::mix(
        "RageRoar",
        {{ck::synth::sweep("RageRise", ck::synth::Wave::Saw, 110, 440, 0.6f, {0.05f, 0.3f}, 0.4f)},
         {ck::synth::noise("RageRumble", 0.8f, {0.02f, 0.6f, true}, 0.3f, 600), 0.05f}});
    out.rageSystem = ck::ref(rage);
    out.flow.gameManager->_rageSystem = out.rageSystem;
    holder.activate();
}

void buildEnemies(ck::Scene& scene, const SceneValues& v, GameSceneObjects& out) {
    ck::Object& holder = scene.createObject("EnemyTemplates", nullptr, false);
    EnemyTemplates& t = out.enemyTemplates;
    // Each kind's two templates, red first. The generator draws a template per group, uniformly
    // from its list, so a kind's draws say how often it comes; bosses go to the boss list.
    for (const EnemyKindRow& kind : enemyKinds()) {
        const std::string prefix(kind.namePrefix);
        const EnemyTemplateValues& values = v.*kind.values;
        const ck::Ref<ck::Object> red =
            kind.build(scene, prefix + "Red", bulletType::Red, values, &holder).ref();
        const ck::Ref<ck::Object> blue =
            kind.build(scene, prefix + "Blue", bulletType::Blue, values, &holder).ref();
        for (int i = 0; i < kind.draws; ++i)
            out.enemyTemplateList.insert(out.enemyTemplateList.end(), {red, blue});
        if (kind.draws == 0) out.bossTemplateList.insert(out.bossTemplateList.end(), {red, blue});
        // The game's set: the first kind's walkers and the first boss.
        if (!t.red && kind.draws > 0) {
            t.red = red;
            t.blue = blue;
        }
        if (!t.boss && kind.draws == 0) t.boss = red;
    }

    const scene_values::GeneratorValues& values = v.generator;
    ck::Object& destination = scene.createObject("Destination");
    destination.setLocalPosition(values.destination);
    out.destination = destination.ref();

    ck::Object& g = scene.createObject("EnemyGenerator", nullptr, false);
    g.setLocalPosition(values.position);
    EnemyGenerator& generator = g.add<EnemyGenerator>();
    generator.enemyGenRate = values.enemyGenRate;
    generator.enemies = out.enemyTemplateList;
    generator.bosses = out.bossTemplateList;
    generator.size = values.size;
    generator.destination = out.destination;
    out.generator = ck::ref(generator);
    g.activate();

    // The per-frame enemy job; its lists are scene data and start empty.
    ck::Object& job = scene.createObject("EnemyJob");
    out.enemyJob = ck::ref(job.add<JobSystem::EnemyAIController>());
}

void buildWeapons(ck::Scene& scene, const scene_values::WeaponSetValues& v, GameSceneObjects& out) {
    // By id, the order of the shop, of the unlocks and of WeaponsName (which names ids 0..2; the
    // twin gun is id 3): the launcher is the "Rocket Launcher" the result screen unlocks first,
    // the beam the "Tesla" it unlocks second.
    for (int id = 0; id < weaponCount(); ++id) {
        const WeaponRow* weapon = weaponRow(id);
        assert(weapon && "the weapon table's ids run from 0 without a gap");
        out.weapons.push_back(weapon->build(scene, v.position, weaponValues(v, *weapon)));
    }
    out.selector = buildWeaponSelector(scene, out.weapons, out.flow.upgradeFireRate);
    // Every upgrade button, now that the last of their owners, the selector, exists.
    bindUpgradeButtons(out.flow, out.selector.gunManager);
}

void buildScreens(ck::Scene& scene, const scene_values::WeaponSetValues& w,
                  const rule_values::ShopValues& prices, GameSceneObjects& out) {
    EconomyValues economy;
    economy.weaponPrices = prices.weaponPrices;
    economy.castlePrices = prices.castlePrices;
    // What each weapon card tells of its weapon, from the values the weapons are built with.
    std::vector<WeaponCard> cards;
    for (int id = 0; id < weaponCount(); ++id) {
        const WeaponRow& weapon = *weaponRow(id);
        const WeaponValues& own = weaponValues(w, weapon);
        cards.push_back({own.damage, weapon.special(own)});
    }
    out.shop = buildShopContents(scene, *out.flow.shop, out.selector.gunManager, economy, cards);
    out.result = buildResultContents(scene, *out.flow.result, *out.flow.extraBouns, economy);
    out.colourQueue = buildColourQueue(scene, *out.flow.play);
    out.adsInitializer = buildAdsObject(scene, *out.flow.gameManager);

    // The flame thrower stands at the castle's gate and breathes fire down the field whenever
    // rage mode begins.
    out.flameThrower = buildFlameThrower(scene, {0, 4, 3.6f}, {0, -0.25f, 1}, economy);
    out.flameThrower->object().add<RageFlame>().flame = out.flameThrower;

    // The pause shade and Resume go last on the play screen, so the shade also dims what the
    // builders above added to it (the rage meter, the colour queue) and Resume sits on top.
    ck::Object& play = *out.flow.play;
    for (ck::Object* o : {out.flow.pauseShade.get(), &out.flow.resumeButton->object()}) {
        if (!o) continue;
        o->detach();
        o->attachTo(&play);
    }
}

}  // namespace

GameSceneObjects buildGameScene(ck::Scene& scene, const SceneValues& values,
                                const RuleValues& gentle) {
    // Before any rule runs: the rules raise their events from the first activation on, and read
    // their numbers from the start.
    if (!scene.system<GameEvents>()) scene.addSystem<GameEvents>();
    if (!scene.system<GameRules>()) {
        GameRules& rules = scene.addSystem<GameRules>(values.rules, gentle);
        // The design the player last chose, before the first price is shown.
        ck::KeyValueStore* store = scene.system<ck::KeyValueStore>();
        ck::Log* log = scene.system<ck::Log>();
        if (store && log) rules.start(loadSettings(*store, *log).difficulty);
    }
    if (!scene.system<ck::ViewShake>()) scene.addSystem<ck::ViewShake>();
    if (!scene.system<SavedGameView>()) scene.addSystem<SavedGameView>();
    GameSceneObjects out;
    out.flow = buildFlowObjects(scene, values.flow);
    // The game manager first: its creation loads the upgrade tracks that the castle, the weapons
    // and the rage system read when they activate.
    activateFlowObjects(out.flow);
    buildField(scene, out);
    buildRage(scene, out);
    buildEnemies(scene, values, out);
    buildWeapons(scene, values.weapons, out);
    buildScreens(scene, values.weapons, values.rules.shop, out);
    out.feel = buildFeelObjects(scene, out.flow, out.rageSlider);
    buildCoinNotes(scene, out.flow);
    out.colourMarks = buildColourMarks(scene, out.flow, out.feel.settings);
    return out;
}

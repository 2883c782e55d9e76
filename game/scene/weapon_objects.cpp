// Builders of the weapon objects and templates; see weapon_objects.h for the layout.
#include "game/scene/weapon_objects.h"

#include <cassert>
#include <memory>
#include <string>

#include "game/feel/colour_marks.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "game/scene/colour_mark_objects.h"
#include "game/weapons/bullet.h"
#include "game/weapons/game_play.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/laser.h"
#include "game/weapons/tir_bar.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/synth.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/picture/paint.h"
#include "platform/render/line_renderer.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/particle_effect.h"

namespace {

constexpr ck::Color kRedShot{1.0f, 0.25f, 0.2f, 1};
constexpr ck::Color kBlueShot{0.25f, 0.45f, 1.0f, 1};
constexpr float kShotMarkSize = 0.8f;
constexpr ck::Color kMetal{0.45f, 0.47f, 0.5f, 1};
// The looks grow brighter and warmer with the upgrades, so a level-9 gun is told apart at a glance.
constexpr ck::Color kLookColours[3] = {
    {0.55f, 0.55f, 0.6f, 1}, {0.75f, 0.65f, 0.3f, 1}, {0.95f, 0.8f, 0.2f, 1}};
constexpr const char* kLookNames[3] = {"Look0", "Look6", "Look9"};

ck::MaterialPtr material(std::string name, ck::Color c, bool lit = true,
                         ck::BlendMode blend = ck::BlendMode::Opaque) {
    auto m = std::make_shared<ck::Material>(std::move(name), c, blend);
    m->lit = lit;
    return m;
}

ck::Object& child(ck::Scene& scene, ck::Object& parent, std::string name, ck::Vec3 local = {},
                  bool active = true) {
    ck::Object& o = scene.createObject(std::move(name), &parent, active);
    o.setLocalPosition(local);
    return o;
}

void addMesh(ck::Object& o, ck::MeshShape shape, ck::Vec3 size, ck::MaterialPtr m) {
    o.add<ck::MeshRenderer>(ck::MeshShapeHint{shape, size, {}}, std::move(m));
}

// An effect: a short burst (looping false) or a steady stream (looping true).
ck::ParticleEffect& addEffect(ck::Object& o, ck::Color c, float lifetime, float speed, float rate,
                              bool looping, float duration, float size) {
    auto& fx = o.add<ck::ParticleEffect>();
    fx.color = c;
    fx.startLifetime = lifetime;
    fx.startSpeed = speed;
    fx.emissionRateOverTime = rate;
    fx.looping = looping;
    fx.duration = duration;
    fx.startSize = size;
    return fx;
}

// Child 0 of every weapon: the stand and the three looks by fire-rate level.
void buildLooks(ck::Scene& scene, ck::Object& weapon, float bodySize) {
    ck::Object& holder = child(scene, weapon, "Looks");
    ck::Object& stand = child(scene, holder, "Stand", {0, -bodySize * 0.5f, 0});
    addMesh(stand, ck::MeshShape::Cylinder, {bodySize * 1.2f, bodySize * 0.4f, bodySize * 1.2f},
            material("WeaponStand", kMetal));
    for (int i = 0; i < 3; ++i) {
        // The looks are shown by the selector, never by themselves.
        ck::Object& look = child(scene, holder, kLookNames[i], {}, false);
        float grow = 1.0f + 0.15f * static_cast<float>(i);
        addMesh(look, ck::MeshShape::Box, {bodySize * grow, bodySize * 0.6f, bodySize * grow},
                material(std::string(kLookNames[i]) + "Material", kLookColours[i]));
    }
}

// Child 1: the turning part with the muzzle in front of it.
ck::Object& buildTurret(ck::Scene& scene, ck::Object& weapon, float bodySize) {
    ck::Object& turret = child(scene, weapon, "Turret", {0, bodySize * 0.3f, 0});
    addMesh(turret, ck::MeshShape::Cylinder, {bodySize * 0.3f, bodySize * 1.2f, bodySize * 0.3f},
            material("WeaponBarrel", kMetal));
    child(scene, turret, "Muzzle", {0, 0, bodySize * 0.8f});
    return turret;
}

std::string colourName(bulletType type) {
    return type == bulletType::Blue ? "Blue" : "Red";
}

// The beam glows in the ammunition colour it deals, as the projectiles do, so the player sees
// what the beam will do to the enemy under it.
class BeamColour : public ck::Cloneable<BeamColour> {
public:
    void onFrame() override {
        ck::LineRenderer* line = object().get<ck::LineRenderer>();
        const GameManager* gm = GameManager::instance;
        const UIManager* ui = gm ? gm->uiManager.get() : nullptr;
        if (line && ui) line->color = ui->currentBullet == bulletType::Blue ? kBlueShot : kRedShot;
    }
};

}  // namespace

ck::Object& weaponTemplateHolder(ck::Scene& scene) {
    if (ck::Object* found = scene.findByName(kWeaponTemplatesName)) return *found;
    return scene.createObject(std::string(kWeaponTemplatesName), nullptr, false);
}

EffectTemplates buildEffectTemplates(ck::Scene& scene, std::string_view prefix, ck::Color colour,
                                     bool withMuzzle, bool withGround) {
    ck::Object& holder = weaponTemplateHolder(scene);
    std::string p(prefix);
    EffectTemplates out;

    // The flight effect streams behind the projectile; the trail rides below it and is detached
    // at arrival to fade out where it was (its name says "Trail"). Dense enough that a shot at
    // 100 units a second reads as a streak of its colour from the castle, not as a row of specks.
    ck::Object& flight = scene.createObject(p + "Flight", &holder);
    addEffect(flight, colour, 0.15f, 0.5f, 160, true, 5, 0.45f);
    ck::Object& trail = scene.createObject(p + "Trail", &holder);
    addEffect(trail, {colour.r, colour.g, colour.b, 0.6f}, 0.3f, 0.2f, 120, true, 5, 0.3f);
    out.flight = flight.ref();
    out.trail = trail.ref();

    ck::Object& impact = scene.createObject(p + "Impact", &holder);
    addEffect(impact, colour, 0.4f, 4, 200, false, 0.15f, 0.3f);
    out.impact = impact.ref();

    if (withMuzzle) {
        ck::Object& muzzle = scene.createObject(p + "Muzzle", &holder);
        addEffect(muzzle, {1, 0.9f, 0.6f, 1}, 0.15f, 3, 150, false, 0.1f, 0.25f);
        out.muzzle = muzzle.ref();
    }
    if (withGround) {
        ck::Object& ground = scene.createObject(p + "GroundBlast", &holder);
        auto& fx = addEffect(ground, {1, 0.55f, 0.15f, 1}, 0.8f, 6, 300, false, 0.3f, 0.6f);
        fx.coneAngle = 60;
        fx.gravityModifier = 0.5f;
        out.ground = ground.ref();
    }
    return out;
}

ck::Object& buildProjectileTemplate(ck::Scene& scene, const ProjectileSettings& settings,
                                    const EffectTemplates& effects) {
    ck::Object& holder = weaponTemplateHolder(scene);
    ck::Object& t = scene.createObject(settings.name, &holder);
    ck::Color c = settings.type == bulletType::Blue ? kBlueShot : kRedShot;
    addMesh(t, ck::MeshShape::Sphere, {settings.size, settings.size, settings.size},
            material(settings.name + "Material", c, false));
    auto& body = t.add<ck::RigidBody>();
    body.setUseGravity(false);
    auto& b = t.add<Bullet>();
    b.type = settings.type;
    b.damage = settings.damage;
    b.speed = settings.speed;
    b.radios = settings.radios;
    b.isBomb = settings.isBomb;
    b.effect = effects.ground;
    b.impactParticleAbstract = effects.impact;
    b.projectileParticleAbstract = effects.flight;
    b.trailParticleAbstract = effects.trail;
    b.muzzleParticleAbstract = effects.muzzle;
    return t;
}

ck::Object& buildWeaponObject(ck::Scene& scene, const std::string& name, ck::Vec3 position,
                              float bodySize) {
    ck::Object& weapon = scene.createObject(name, nullptr, false);
    weapon.setLocalPosition(position);
    buildLooks(scene, weapon, bodySize);
    buildTurret(scene, weapon, bodySize);
    return weapon;
}

ProjectileGunObjects buildProjectileGun(ck::Scene& scene, const ProjectileGunSettings& settings) {
    ProjectileGunObjects out;
    ck::Object& weapon =
        buildWeaponObject(scene, settings.name, settings.position, settings.bodySize);
    ck::Object& turret = weapon.child(1);

    auto makeColour = [&](bulletType type, EffectTemplates& effects) -> ck::Object& {
        ck::Color c = type == bulletType::Blue ? kBlueShot : kRedShot;
        std::string prefix = settings.name + colourName(type);
        effects = buildEffectTemplates(scene, prefix, c, settings.withMuzzleEffect,
                                       settings.projectile.isBomb);
        // The colour-blind cue rides on the shot's flight effect, which the shot carries.
        if (ck::Object* flight = effects.flight.get())
            addColourMark(scene, *flight, type, {}, kShotMarkSize);
        ProjectileSettings p = settings.projectile;
        p.type = type;
        p.name = prefix + "Bullet";
        return buildProjectileTemplate(scene, p, effects);
    };
    ck::Object& blue = makeColour(bulletType::Blue, out.blueEffects);
    ck::Object& red = makeColour(bulletType::Red, out.redEffects);

    auto& gun = weapon.add<TirBar>();
    gun.FireRate = settings.FireRate;
    gun.fireRate = settings.FireRate;
    gun.bullet.resize(2);
    gun.bullet[TirBar::kBlueTemplate] = blue.ref();
    gun.bullet[TirBar::kRedTemplate] = red.ref();
    gun.gun = turret.ref();
    gun.shootPos = turret.child(0).ref();
    gun.shootEffect =
        ck::synth::sweep(settings.name + "Shot", ck::synth::Wave::Square, 900, 200, 0.08f);

    out.gun = ck::ref(gun);
    out.blueTemplate = blue.ref();
    out.redTemplate = red.ref();
    return out;
}

ck::Ref<Laser> buildLaser(ck::Scene& scene, const LaserSettings& settings) {
    ck::Object& weapon = buildWeaponObject(scene, settings.name, settings.position, 0.8f);
    ck::Object& muzzle = weapon.child(1).child(0);

    // The beam glows over everything it crosses: unlit, additive, animated frame by frame.
    auto beamMaterial = material("BeamMaterial", {1, 1, 1, 1}, false, ck::BlendMode::Additive);
    std::vector<ck::TexturePtr> frames;
    int count = settings.textureCount < 1 ? 1 : settings.textureCount;
    for (int i = 0; i < count; ++i) {
        // White frames: the line's colour gives the beam its ammunition colour.
        frames.push_back(
            ck::paint::beamFrame("BeamFrame" + std::to_string(i), 64, 16, i, count, {1, 1, 1, 1}));
    }
    beamMaterial->setTexture(ck::Material::kMainTexture, frames.front());
    auto& line = weapon.add<ck::LineRenderer>(beamMaterial);
    line.width = 0.4f;
    weapon.add<BeamColour>();

    auto& sound = weapon.add<ck::AudioSource>();
    sound.setClip(ck::synth::mix(
        "BeamHum",
        {{ck::synth::tone("BeamHumSaw", ck::synth::Wave::Saw, 110, 1, ck::synth::kFlat, 0.3f)},
         {ck::synth::tone("BeamHumSine", ck::synth::Wave::Sine, 220, 1, ck::synth::kFlat, 0.3f)}}));
    sound.setLoop(true);

    ck::Object& end = child(scene, weapon, "BeamEnd");
    ck::Object& hit = child(scene, weapon, "BeamHit", {}, false);
    addEffect(hit, {0.6f, 0.9f, 1, 1}, 0.3f, 3, 80, true, 5, 0.3f);
    // The colour-blind cue stands over where the beam strikes, in the colour it deals.
    addColourMark(scene, hit, bulletType::Red, {0, 1, 0}, kShotMarkSize)
        .get<ColourMark>()
        ->followsAmmo = true;
    ck::Object& flash = child(scene, muzzle, "BeamFlash", {}, false);
    addEffect(flash, {0.8f, 0.95f, 1, 1}, 0.1f, 1, 60, true, 5, 0.3f);

    auto& laser = weapon.add<Laser>();
    laser.FireRate = settings.FireRate;
    laser.fireRate = settings.FireRate;
    laser.damage = settings.damage;
    laser.fps = settings.fps;
    laser._textures = std::move(frames);
    laser.shootPos = muzzle.ref();
    laser.pos2 = end.ref();
    laser._audioSource = ck::ref(sound);
    laser.hitEffect = hit.ref();
    laser.muzzelEffect = flash.ref();
    return ck::ref(laser);
}

WeaponSelectorObjects buildWeaponSelector(ck::Scene& scene, std::vector<ck::Ref<Weapon>> weapons,
                                          ck::Ref<ck::Button> updateTarget) {
    // Built inactive and activated once filled, so the selector's activation sees its weapons and
    // the input's slot is set before the selector hands it the first weapon.
    ck::Object& o = scene.createObject("Weapons", nullptr, false);
    auto& input = o.add<GamePlay>();
    auto& selector = o.add<GunManager>();
    selector._weapons = std::move(weapons);
    selector.updateTarget = std::move(updateTarget);
    o.activate();
    return {ck::ref(input), ck::ref(selector)};
}

std::vector<ck::Ref<Weapon>> buildShopWeapons(ck::Scene& scene) {
    std::vector<ck::Ref<Weapon>> weapons;
    weapons.push_back(buildProjectileGun(scene, projectileGunValues()).gun);
    weapons.push_back(buildProjectileGun(scene, bombLauncherValues()).gun);
    weapons.push_back(buildLaser(scene, laserValues()));
    weapons.push_back(buildProjectileGun(scene, twinGunValues()).gun);
    return weapons;
}

// A light field, so the deep red and blue enemies stand out on it in any colour vision.
constexpr ck::Color kField{0.5f, 0.66f, 0.4f, 1};

ck::Object& buildGround(ck::Scene& scene, ck::Vec3 size, ck::Vec3 center) {
    ck::Object& ground = scene.createObject(std::string(kGroundName));
    // The top face at y = 0, so the ray's ground point is already at the aim height.
    ground.setLocalPosition({center.x, -size.y * 0.5f, center.z});
    ground.add<ck::BoxCollider>(size);
    const ck::MaterialPtr field = material("GroundMaterial", kField);
    // Drawn six times as wide as it is hit: the same field runs on to either side, so a screen
    // on its side shows field across its whole width instead of the dark beyond the ground's
    // edges, and aiming still finds only the ground. One drawn surface, not the ground over a
    // wider skirt a hair under it: there the ground's edge, a step of 0.02 units with a side
    // face lit as a wall, drew a faint dotted line that ran diagonally across a screen on its
    // side (upright it is out of view). Strips beside the ground leave a crack of single pixels
    // instead, where the two meshes' shared corners round apart.
    addMesh(ground, ck::MeshShape::Box, {size.x * 6, size.y, size.z}, field);
    return ground;
}

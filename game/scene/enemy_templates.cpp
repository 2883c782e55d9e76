// Builders of the enemy and boss templates.

#include "game/scene/enemy_templates.h"

#include <utility>
#include <vector>

#include "game/enemies/boss.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_ai.h"
#include "game/scene/colour_mark_objects.h"
#include "platform/audio/synth.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/picture/paint.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/animation_controller.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"

namespace {

// A figure two units tall standing on its root's origin. Limbs are flat children of the armature so
// that, once dynamic, each one's pose is its own and no limb drags another through its parent.
struct LimbLayout {
    const char* name;
    ck::Vec3 position;
    ck::MeshShapeHint shape;  // also the collider's shape and size
    float mass;
};

const LimbLayout kLimbs[] = {
    {"Hips", {0, 0.95f, 0}, {ck::MeshShape::Box, {0.45f, 0.3f, 0.3f}, {}}, 3},
    {"Chest", {0, 1.35f, 0}, {ck::MeshShape::Box, {0.5f, 0.5f, 0.3f}, {}}, 3},
    {"Head", {0, 1.8f, 0}, {ck::MeshShape::Sphere, {0.4f, 0.4f, 0.4f}, {}}, 1},
    {"LeftLeg", {-0.13f, 0.45f, 0}, {ck::MeshShape::Capsule, {0.2f, 0.9f, 0.2f}, {}}, 2},
    {"RightLeg", {0.13f, 0.45f, 0}, {ck::MeshShape::Capsule, {0.2f, 0.9f, 0.2f}, {}}, 2},
};

// The living body's collider: a capsule around the whole figure.
constexpr float kBodyRadius = 0.35f;
constexpr float kBodyHeight = 2.0f;
constexpr float kMarkSize = 1.1f;

ck::Color colourOf(bulletType colour) {
    // Deep shades: each keeps a contrast of 3:1 or more against the field in common colour vision
    // and under deuteranopia, protanopia and tritanopia alike.
    return colour == bulletType::Red ? ck::Color{0.75f, 0.1f, 0.08f, 1}
                                     : ck::Color{0.1f, 0.22f, 0.85f, 1};
}

void addLimbCollider(ck::Object& limb, const ck::MeshShapeHint& shape) {
    switch (shape.shape) {
        case ck::MeshShape::Sphere:
            limb.add<ck::SphereCollider>(shape.size.x * 0.5f);
            break;
        case ck::MeshShape::Capsule:
            limb.add<ck::CapsuleCollider>(shape.size.x * 0.5f, shape.size.y);
            break;
        default:
            limb.add<ck::BoxCollider>(shape.size);
            break;
    }
}

// The walking pose is the limbs' pose in the template. The death leaves them wherever they fell,
// so the body's animation puts them back each time it starts again (a reused enemy walks upright).
std::function<void(ck::AnimationController&)> restorePose(
    std::vector<std::pair<ck::Vec3, ck::Quat>> pose) {
    return [pose = std::move(pose)](ck::AnimationController& animator) {
        ck::Object& body = animator.object();
        if (body.childCount() == 0) return;
        ck::Object& ragdoll = body.child(0);
        for (std::size_t i = 0; i < ragdoll.childCount() && i < pose.size(); ++i) {
            ck::Object& limb = ragdoll.child(i);
            limb.setLocalPosition(pose[i].first);
            limb.setLocalRotation(pose[i].second);
            if (ck::RigidBody* rb = limb.get<ck::RigidBody>()) {
                rb->setVelocity({});
                rb->setAngularVelocity({});
            }
        }
    };
}

Enemy& buildCommon(ck::Scene& scene, ck::Object& root, bulletType colour,
                   const EnemyTemplateValues& v, EnemyBodyAdder addBody) {
    root.setLocalScale({v.scale, v.scale, v.scale});

    ck::Object& body = scene.createObject("Body", &root);
    // Enemy first: weapons and the enemy job look it up on the body for every hit and every frame.
    Enemy& enemy = addBody(body);
    body.add<JobSystem::EnemyAI>();
    // The main collider is the body's first collider: Enemy takes the first one as its own.
    body.add<ck::CapsuleCollider>(kBodyRadius, kBodyHeight, ck::Vec3{0, kBodyHeight * 0.5f, 0});
    auto& bodyRb = body.add<ck::RigidBody>();
    bodyRb.setKinematic(true);
    bodyRb.setUseGravity(false);

    // The armature holds the limbs and is shown only while the enemy lies dead: while it walks, the
    // limbs' colliders and bodies are out of the physics world altogether.
    ck::Object& ragdoll = scene.createObject("Armature", &body, false);
    std::vector<ck::Ref<ck::Object>> limbs;
    std::vector<std::pair<ck::Vec3, ck::Quat>> pose;
    for (const LimbLayout& limbLayout : kLimbs) {
        ck::Object& limb = scene.createObject(limbLayout.name, &ragdoll);
        limb.setLocalPosition(limbLayout.position);
        // Limbs stay out of the physics world while the enemy is alive (EnableRg switches them).
        addLimbCollider(limb, limbLayout.shape);
        limb.components().back()->setEnabled(false);
        auto& rb = limb.add<ck::RigidBody>();
        rb.setMass(limbLayout.mass);
        rb.setKinematic(true);
        rb.setUseGravity(false);
        // No rule reads where a limb falls: it lies on the ground and passes through the walkers
        // and the other fallen, which spares the physics the heaps by the castle.
        rb.setTouchesMoving(false);
        limbs.push_back(limb.ref());
        pose.emplace_back(limb.localPosition(), limb.localRotation());
    }

    ck::Object& mesh = scene.createObject("Mesh", &body);
    auto material = std::make_shared<ck::Material>(
        std::string(colour == bulletType::Red ? "EnemyRed" : "EnemyBlue"), colourOf(colour));
    auto& renderer = mesh.add<ck::SkinnedMeshRenderer>(
        ck::MeshShapeHint{ck::MeshShape::Capsule,
                          {kBodyRadius * 2, kBodyHeight, kBodyRadius * 2},
                          {0, kBodyHeight * 0.5f, 0}},
        material);
    for (std::size_t i = 0; i < limbs.size(); ++i)
        renderer.bones.push_back({limbs[i], kLimbs[i].shape});
    // The colour-blind cue: the colour's symbol over the head while the enemy lives.
    addColourMark(scene, body, colour, {0, kBodyHeight + kMarkSize * 0.6f, 0}, kMarkSize,
                  ck::ref(enemy));

    auto& animator = body.add<ck::AnimationController>();
    animator.addState({"Walk", {}, restorePose(pose)});
    animator.entryState = "Walk";

    enemy.type = colour;
    enemy.hp = v.hp;
    enemy.damage = v.damage;
    enemy.damageRate = v.damageRate;
    enemy.speed = v.speed;
    enemy.speedRange = v.speedRange;
    enemy.isBoss = v.isBoss;
    enemy.armature = ragdoll.ref();
    enemy.DieMat = std::make_shared<ck::Material>("EnemyDead", ck::Color{0.3f, 0.3f, 0.3f, 1});
    enemy.dieEffect = ck::synth::mix(
        "EnemyDie", {{ck::synth::noise("EnemyDieNoise", 0.25f, {0.005f, 0.2f, true}, 0.4f, 2000)},
                     {ck::synth::sweep("EnemyDieFall", ck::synth::Wave::Sine, 400, 90, 0.3f)}});
    return enemy;
}

}  // namespace

ck::Object& buildEnemyTemplate(ck::Scene& scene, const std::string& name, bulletType colour,
                               const EnemyTemplateValues& values, ck::Object* parent) {
    return buildEnemyTemplateOf(scene, name, colour, values, parent,
                                [](ck::Object& body) -> Enemy& { return body.add<Enemy>(); });
}

ck::Object& buildEnemyTemplateOf(ck::Scene& scene, const std::string& name, bulletType colour,
                                 const EnemyTemplateValues& values, ck::Object* parent,
                                 EnemyBodyAdder addBody) {
    ck::Object& root = scene.createObject(name, parent, false);
    buildCommon(scene, root, colour, values, addBody);
    return root;
}

ck::Object& buildBossTemplate(ck::Scene& scene, const std::string& name, bulletType colour,
                              const EnemyTemplateValues& values, ck::Object* parent) {
    ck::Object& root = scene.createObject(name, parent, false);
    // The adder returns the Boss it added, so the enemy built is that Boss.
    Boss& boss = static_cast<Boss&>(buildCommon(
        scene, root, colour, values, [](ck::Object& body) -> Enemy& { return body.add<Boss>(); }));

    // A bar 1.6 × 0.24 units floating over the head, facing the way the boss faces.
    ck::Object& canvasObject = scene.createObject("HealthBarCanvas", &root);
    canvasObject.setLocalPosition({0, kBodyHeight + 0.4f, 0});
    auto& canvas = canvasObject.add<ck::Canvas>(ck::CanvasMode::World);
    canvas.referenceResolution = {400, 60};
    canvas.worldUnitsPerUnit = 0.004f;
    ck::Object& back = scene.createObject("HealthBarBack", &canvasObject);
    back.add<ck::UiRect>().stretch();
    back.add<ck::Image>(ck::Sprite(ck::paint::solid("BarBack", {0.1f, 0.1f, 0.1f, 0.8f})));
    ck::Object& bar = scene.createObject("HealthBar", &canvasObject);
    bar.add<ck::UiRect>().stretch(4, 4, 4, 4);
    auto& image =
        bar.add<ck::Image>(ck::Sprite(ck::paint::solid("BarFill", {0.2f, 0.85f, 0.25f, 1})));
    image.fillMethod = ck::FillMethod::Horizontal;
    image.raycastTarget = false;
    boss.healthBar = ck::ref(image);
    return root;
}

EnemyTemplates buildEnemyTemplates(ck::Scene& scene, ck::Object* parent) {
    EnemyTemplates t;
    t.red = buildEnemyTemplate(scene, "EnemyRed", bulletType::Red, kWalkerValues, parent).ref();
    t.blue = buildEnemyTemplate(scene, "EnemyBlue", bulletType::Blue, kWalkerValues, parent).ref();
    t.boss = buildBossTemplate(scene, "Boss", bulletType::Red, kBossValues, parent).ref();
    return t;
}

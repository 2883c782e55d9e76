// A small play scene for the enemy tests: the flow object (game, level and screen managers), a
// castle with its "Tower" trigger, the pool, the rage meter, the generator with its destination,
// and the game's enemy templates, on a scene with the engine systems they use. Steps exact frames.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/castle/tower.h"
#include "game/core/game_data.h"
#include "game/enemies/boss.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_generator.h"
#include "game/enemies/pool_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/ui_manager.h"
#include "game/scene/enemy_templates.h"
#include "game/weapons/rage_system.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/device/random.h"
#include "platform/device/vibration.h"
#include "platform/jobs/job_scheduler.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/frame_loop.h"
#include "platform/ui/image.h"

namespace enemy_test {

inline constexpr float kFrame = 1.0f / 60.0f;

// Where things stand: the generator 40 units down +z from the castle, which sits at the origin.
inline constexpr ck::Vec3 kGeneratorAt{0, 0, 40};
inline constexpr ck::Vec3 kCastleAt{0, 0, 0};

struct Options {
    int level = 1;
    bool physics = true;
    // Enemy templates in the generator's list (the game's red and blue walkers by default).
    bool withEnemies = true;
    bool withBoss = true;
    // Castle hit points; high enough by default that a test's enemies cannot end the level.
    float castleHp = 1e6f;
    float rageStep = 0.25f;
    int jobThreads = 1;
};

class EnemyScene {
public:
    explicit EnemyScene(const Options& o = {}) {
        log = &scene.addSystem<ck::Log>();
        log->setEcho(false);
        store = &scene.adoptSystem(
            std::shared_ptr<ck::KeyValueStore>(ck::KeyValueStore::openInMemory(*log)));
        scene.addSystem<ck::Random>(7u);
        vibration = &scene.addSystem<ck::Vibration>();
        scene.addSystem<ck::JobScheduler>(o.jobThreads);
        if (o.physics) physics = &scene.addSystem<ck::PhysicsWorld>();
        setLevel(o.level);

        // Everything is made inactive, then the flow object goes first: the game manager must
        // exist before anything else is activated.
        ck::Object& castleObject = scene.createObject("Castle", nullptr, false);
        castleObject.setTag("Tower");
        castleObject.setLocalPosition(kCastleAt);
        castleCollider = &castleObject.add<ck::BoxCollider>(ck::Vec3{8, 6, 2}, ck::Vec3{0, 3, 0});
        castleCollider->setTrigger(true);
        tower = &castleObject.add<Tower>();
        tower->baseHP = o.castleHp;

        ck::Object& flow = scene.createObject("GameManager", nullptr, false);
        gm = &flow.add<GameManager>();
        levels = &flow.add<LevelManager>();
        ui = &flow.add<UIManager>();

        ck::Object& poolObject = scene.createObject("Pool", nullptr, false);
        pool = &poolObject.add<PoolManager>();

        ck::Object& rageObject = scene.createObject("Rage", nullptr, false);
        ck::Object& meterObject = scene.createObject("RageMeter", &rageObject);
        rageMeter = &meterObject.add<ck::Image>();
        rage = &rageObject.add<RageSystem>();
        rage->rageSlider = ck::ref(*rageMeter);
        rage->rageStep = o.rageStep;

        ck::Object& templatesObject = scene.createObject("Templates", nullptr, false);
        templates = buildEnemyTemplates(scene, &templatesObject);

        destination = &scene.createObject("Destination");
        destination->setLocalPosition(kCastleAt);
        ck::Object& generatorObject = scene.createObject("EnemyGenerator", nullptr, false);
        generatorObject.setLocalPosition(kGeneratorAt);
        generator = &generatorObject.add<EnemyGenerator>();
        generator->destination = destination->ref();
        if (o.withEnemies) generator->enemies = {templates.red, templates.blue};
        if (o.withBoss) generator->bosses = {templates.boss};

        flow.activate();
        castleObject.activate();
        poolObject.activate();
        rageObject.activate();
        generatorObject.activate();
        // First frames: the subscriptions to the level start.
        frame();
    }

    void setLevel(int level) {
        GameData d = loadGameData(*store, *log);
        d.Lvl = level;
        saveGameData(*store, d);
    }
    // The menu's start control.
    void play() { ui->Play(); }

    void frame(float seconds = kFrame) { loop.advance(seconds); }
    void frames(int n, float seconds = kFrame) {
        for (int i = 0; i < n; ++i) loop.advance(seconds);
    }
    void runSeconds(float seconds, float frameSeconds = kFrame) {
        const double end = scene.clock().time + seconds - 1e-6;
        while (scene.clock().time < end) loop.advance(frameSeconds);
    }
    std::uint64_t steps() const { return loop.stepCount(); }

    // A live enemy made from a template by the generator's own placing (from the pool).
    Enemy& spawn(const ck::Ref<ck::Object>& tmpl, ck::Vec3 at) {
        const int before = pool->spawnedUnits;
        generator->Spawn(tmpl, at);
        EXPECT_EQ(pool->spawnedUnits, before + 1);
        return *lastSpawned(tmpl);
    }
    Enemy* lastSpawned(const ck::Ref<ck::Object>& tmpl) {
        Enemy* found = nullptr;
        for (Enemy* e : activeEnemies())
            if (e->object().parent() && e->object().parent()->name() == tmpl->name() + "(Clone)")
                found = e;
        return found;
    }
    // Every Enemy (or Boss) whose root is active, in scene order.
    std::vector<Enemy*> activeEnemies() const {
        std::vector<Enemy*> out;
        for (const auto& root : scene.roots())
            if (root->activeInHierarchy() && root->name().find("(Clone)") != std::string::npos)
                for (Enemy* e : root->inChildren<Enemy>()) out.push_back(e);
        return out;
    }
    std::vector<Enemy*> allEnemyClones() const {
        std::vector<Enemy*> out;
        for (const auto& root : scene.roots())
            if (root->name().find("(Clone)") != std::string::npos)
                for (Enemy* e : root->inChildren<Enemy>(true)) out.push_back(e);
        return out;
    }

    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::Log* log = nullptr;
    ck::KeyValueStore* store = nullptr;
    ck::Vibration* vibration = nullptr;
    ck::PhysicsWorld* physics = nullptr;
    GameManager* gm = nullptr;
    LevelManager* levels = nullptr;
    UIManager* ui = nullptr;
    Tower* tower = nullptr;
    ck::BoxCollider* castleCollider = nullptr;
    PoolManager* pool = nullptr;
    RageSystem* rage = nullptr;
    ck::Image* rageMeter = nullptr;
    EnemyGenerator* generator = nullptr;
    ck::Object* destination = nullptr;
    EnemyTemplates templates;
};

}  // namespace enemy_test

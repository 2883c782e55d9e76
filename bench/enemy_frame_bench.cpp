// One 60 Hz frame of a field of walking enemies, physics steps included: the enemies' walking
// hooks, the move of every kinematic capsule in the physics world and the contact phase, with the
// castle's trigger on the field. Everything on one core (one job thread, the main one).
//
// Enemies stand on a grid around the generator and walk toward a destination far away from the
// castle, so every one of them walks in every step and none reaches the castle (which would end
// the level and take them all off the field).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/castle/tower.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_ai.h"
#include "game/enemies/enemy_ai_controller.h"
#include "game/enemies/enemy_generator.h"
#include "game/enemies/pool_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/scene/enemy_templates.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/device/random.h"
#include "platform/device/vibration.h"
#include "platform/jobs/job_scheduler.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/frame_loop.h"

namespace {

class Field {
public:
    Field(int count, bool withEnemyJob, bool withPhysics = true) {
        ck::Log& log = scene.addSystem<ck::Log>();
        log.setEcho(false);
        scene.adoptSystem(std::shared_ptr<ck::KeyValueStore>(ck::KeyValueStore::openInMemory(log)));
        scene.addSystem<ck::Random>(1u);
        scene.addSystem<ck::Vibration>();
        scene.addSystem<ck::JobScheduler>(1);
        if (withPhysics) physics = &scene.addSystem<ck::PhysicsWorld>();

        ck::Object& castle = scene.createObject("Castle", nullptr, false);
        castle.setTag("Tower");
        castle.add<ck::BoxCollider>(ck::Vec3{8, 6, 2}, ck::Vec3{0, 3, 0}).setTrigger(true);
        castle.add<Tower>();
        ck::Object& flow = scene.createObject("GameManager", nullptr, false);
        flow.add<GameManager>();
        flow.add<LevelManager>();
        ck::Object& pool = scene.createObject("Pool", nullptr, false);
        pool.add<PoolManager>();
        ck::Object& destination = scene.createObject("Destination");
        destination.setLocalPosition({0, 0, 1e5f});
        ck::Object& generatorObject = scene.createObject("EnemyGenerator", nullptr, false);
        generatorObject.setLocalPosition({0, 0, 40});
        auto& generator = generatorObject.add<EnemyGenerator>();
        generator.destination = destination.ref();
        ck::Object& templates = scene.createObject("Templates", nullptr, false);
        EnemyTemplates t = buildEnemyTemplates(scene, &templates);

        flow.activate();
        castle.activate();
        pool.activate();
        generatorObject.activate();

        JobSystem::EnemyAIController* controller = nullptr;
        if (withEnemyJob)
            controller = &scene.createObject("EnemyAI").add<JobSystem::EnemyAIController>();
        // A square grid 2 units apart, beyond the castle's trigger.
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        for (int i = 0; i < count; ++i) {
            const ck::Vec3 at{static_cast<float>(i % side - side / 2) * 2, 0,
                              40 + static_cast<float>(i / side) * 2};
            generator.Spawn(i % 2 ? t.blue : t.red, at);
        }
        if (controller) {
            for (const auto& root : scene.roots()) {
                if (root->name().find("(Clone)") == std::string::npos) continue;
                Enemy* e = root->firstInChildren<Enemy>();
                controller->enemies.push_back(ck::ref(*e));
                controller->enemyAI.push_back(e->object().getRef<JobSystem::EnemyAI>());
            }
        }
        loop.advance(1.0f / 60);  // first frames
    }

    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::PhysicsWorld* physics = nullptr;
};

double threadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

void frame(benchmark::State& state, bool withEnemyJob, bool withPhysics = true) {
    const int count = static_cast<int>(state.range(0));
    Field field(count, withEnemyJob, withPhysics);
    const std::uint64_t stepsBefore = field.loop.stepCount();
    // The slowest frame as well as the mean: work that comes in bursts (every enemy's broadphase
    // box running out in the same step) shows as a hitch that the mean hides. Measured in this
    // thread's processor time, so that the machine handing the core to someone else for a while
    // does not count, and from the second second on: the first steps after the whole field has
    // been placed at once put every new broadphase leaf in its place, once. Only from 1,000
    // enemies on: reading that clock is a system call, and at 100 enemies the two reads would be
    // a fifth of the frame they measure.
    constexpr int kSettlingFrames = 60;
    const bool timeEachFrame = count >= 1000;
    double worst = 0;
    int frameNumber = 0;
    for (auto _ : state) {
        if (!timeEachFrame) {
            field.loop.advance(1.0f / 60);
            continue;
        }
        const double start = threadMilliseconds();
        field.loop.advance(1.0f / 60);
        if (++frameNumber > kSettlingFrames) worst = std::max(worst, threadMilliseconds() - start);
    }
    if (timeEachFrame) state.counters["worst ms"] = worst;
    const double frames = static_cast<double>(state.iterations());
    state.counters["steps/frame"] =
        static_cast<double>(field.loop.stepCount() - stepsBefore) / frames;
    if (field.physics) {
        state.counters["colliders"] = static_cast<double>(field.physics->colliderCount());
        state.counters["pairs"] = static_cast<double>(field.physics->contactPairCount());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * count);
}

void BM_WalkingEnemiesFrame(benchmark::State& state) {
    frame(state, false);
}
// The whole frame with every enemy on the enemy job's lists as well (the game's scene leaves the
// lists empty; this is what a scene that fills them pays).
void BM_WalkingEnemiesFrameWithEnemyJob(benchmark::State& state) {
    frame(state, true);
}
// The game's own share: the same frame without a physics world (walking hooks, animators, the
// frame loop), so the physics part is the difference to the first benchmark.
void BM_WalkingEnemiesFrameWithoutPhysics(benchmark::State& state) {
    frame(state, false, false);
}
// The same again with every enemy on the enemy job's lists: the job's per-frame copy, schedule,
// wait and write-back is the difference to the one before.
void BM_WalkingEnemiesFrameWithoutPhysicsWithEnemyJob(benchmark::State& state) {
    frame(state, true, false);
}

// Placing a field of game enemies: the generator's spawns, every clone joining the physics world,
// and the first frame, which puts them all in the broadphase tree at once.
void BM_FieldSetup(benchmark::State& state) {
    for (auto _ : state) {
        auto field = std::make_unique<Field>(static_cast<int>(state.range(0)), false);
        state.PauseTiming();  // freeing the field is not part of placing it
        field.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_WalkingEnemiesFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// A fixed run of frames: the cost of a frame changes as the field walks (leaves renewing in
// waves), so figures from different counts of frames do not compare.
BENCHMARK(BM_WalkingEnemiesFrame)->Arg(100000)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldSetup)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkingEnemiesFrameWithEnemyJob)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkingEnemiesFrameWithoutPhysics)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkingEnemiesFrameWithoutPhysicsWithEnemyJob)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

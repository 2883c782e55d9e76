// One 60 Hz frame of a field of walking enemies, physics steps included.
//
// Each enemy is laid out as the game lays it out: a root that walks, and a body child with a
// kinematic rigid body and a solid capsule (the main collider). They walk a fixed distance per
// physics step toward the castle, a static trigger box tagged "Tower"; an enemy that touches it
// is sent back to its starting point, so the field keeps walking and a steady trickle of contact
// reports goes out. The WithRagdolls variant adds fallen enemies: dynamic limbs on the ground
// (enemies walk through them), as there are for a few seconds after each death. In the
// WithAttackers variant an enemy that reaches the castle stays there touching it for a second
// (fifty steps, a report each) before it goes back.
//
// Beside each walking field the same run prints the floor: the same walk in plain arrays (one
// position, start, goal and speed per walker, the castle a box test), what no scene of objects
// can beat. BM_FieldSetup times placing a field: making the objects, joining the physics world
// and the first step, which puts every new collider in the broadphase tree; its floor is filling
// the plain walk's arrays and its first step.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <memory>
#include <vector>

#include "bench/plain_field.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/time/frame_loop.h"

namespace {

class Walker : public ck::Cloneable<Walker> {
public:
    ck::Vec3 start, goal;
    float speed = 0.05f;
    long* touches = nullptr;
    int attackSteps = 0;  // steps spent touching the castle before going back
    int attacked = 0;
    bool moving = true;
    void onPhysicsStep() override {
        if (!moving) return;
        ck::Object& root = *object().parent();
        root.setPosition(ck::moveTowards(root.position(), goal, speed));
    }
    void onTouch(ck::Collider& other) override {
        if (other.object().tag() != "Tower") return;
        ++*touches;
        moving = false;
        if (++attacked <= attackSteps) return;
        attacked = 0;
        moving = true;
        object().parent()->setPosition(start);
    }
};

struct Field {
    ck::Scene scene;
    ck::FrameLoop loop{scene};
    long touches = 0;

    Field(int enemies, int ragdolls, int attackSteps, int settleFrames = 120) {
        scene.addSystem<ck::PhysicsWorld>();
        ck::Object& castle = scene.createObject("castle");
        castle.setTag("Tower");
        castle.add<ck::BoxCollider>(ck::Vec3{10, 8, 10}).setTrigger(true);
        ck::Object& ground = scene.createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.add<ck::BoxCollider>(ck::Vec3{400, 1, 400});

        // A deterministic spread over an arc 20 to 120 units from the castle.
        for (int i = 0; i < enemies; ++i) {
            const ck::Vec3 at = bench::startOf(i);
            ck::Object& root = scene.createObject("enemy");
            root.setPosition(at);
            ck::Object& body = scene.createObject("body", &root);
            body.setPosition(at + ck::Vec3{0, 1, 0});
            body.add<ck::RigidBody>().setKinematic(true);
            body.add<ck::CapsuleCollider>(0.4f, 2.0f);
            auto& w = body.add<Walker>();
            w.start = at;
            w.goal = {0, 0, 0};
            w.speed = bench::speedOf(i);
            w.touches = &touches;
            w.attackSteps = attackSteps;
        }
        for (int i = 0; i < ragdolls; ++i) {
            ck::Object& limb = scene.createObject("limb");
            limb.setPosition({-60.0f + 3 * (i % 40), 0.5f + 0.3f * (i / 40), 40});
            limb.add<ck::BoxCollider>(ck::Vec3{0.4f, 0.4f, 0.8f});
            limb.add<ck::RigidBody>();
        }
        // Settle: the tree fills, the limbs land.
        for (int i = 0; i < settleFrames; ++i) loop.advance(1.0f / 60);
    }
};

void runFrames(benchmark::State& state, int ragdolls, int attackSteps = 0) {
    const int walkers = static_cast<int>(state.range(0));
    Field field(walkers, ragdolls, attackSteps);
    field.touches = 0;
    const double start = bench::threadMilliseconds();
    for (auto _ : state) field.loop.advance(1.0f / 60);
    const double frameMs =
        (bench::threadMilliseconds() - start) / static_cast<double>(state.iterations());
    state.counters["touches/frame"] =
        benchmark::Counter(static_cast<double>(field.touches), benchmark::Counter::kAvgIterations);
    if (ragdolls == 0 && attackSteps == 0) {
        const double floorMs = bench::plainFrameMilliseconds(walkers);
        state.counters["floor ms"] = floorMs;
        state.counters["x floor"] = frameMs / floorMs;
    }
}

// Placing a field of walkers: objects, colliders, bodies, and the first frame.
// Beside it the floor: the plain walk's arrays filled and stepped once.
void BM_FieldSetup(benchmark::State& state) {
    const int walkers = static_cast<int>(state.range(0));
    double placingMs = 0;
    for (auto _ : state) {
        const double start = bench::threadMilliseconds();
        auto field = std::make_unique<Field>(walkers, 0, 0, 1);
        placingMs += bench::threadMilliseconds() - start;
        state.PauseTiming();  // freeing the field is not part of placing it
        field.reset();
        state.ResumeTiming();
    }
    const double floorMs = bench::plainSetupMilliseconds(walkers);
    state.counters["floor ms"] = floorMs;
    state.counters["x floor"] = placingMs / static_cast<double>(state.iterations()) / floorMs;
}

void BM_WalkingEnemiesFrame(benchmark::State& state) {
    runFrames(state, 0);
}
void BM_WalkingEnemiesWithRagdollsFrame(benchmark::State& state) {
    runFrames(state, 60);
}
void BM_WalkingEnemiesWithAttackersFrame(benchmark::State& state) {
    runFrames(state, 0, 50);
}

BENCHMARK(BM_WalkingEnemiesFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FieldSetup)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkingEnemiesWithRagdollsFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkingEnemiesWithAttackersFrame)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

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
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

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

    Field(int enemies, int ragdolls, int attackSteps) {
        scene.addSystem<ck::PhysicsWorld>();
        ck::Object& castle = scene.createObject("castle");
        castle.setTag("Tower");
        castle.add<ck::BoxCollider>(ck::Vec3{10, 8, 10}).setTrigger(true);
        ck::Object& ground = scene.createObject("Ground");
        ground.setPosition({0, -0.5f, 0});
        ground.add<ck::BoxCollider>(ck::Vec3{400, 1, 400});

        // A deterministic spread over an arc 20 to 120 units from the castle.
        for (int i = 0; i < enemies; ++i) {
            float a = 0.7f * std::sin(i * 12.9898f);
            float r = 20 + 100 * (0.5f + 0.5f * std::sin(i * 78.233f));
            ck::Vec3 at{r * std::sin(a), 0, r * std::cos(a)};
            ck::Object& root = scene.createObject("enemy");
            root.setPosition(at);
            ck::Object& body = scene.createObject("body", &root);
            body.setPosition(at + ck::Vec3{0, 1, 0});
            body.add<ck::RigidBody>().setKinematic(true);
            body.add<ck::CapsuleCollider>(0.4f, 2.0f);
            auto& w = body.add<Walker>();
            w.start = at;
            w.goal = {0, 0, 0};
            w.speed = 0.04f + 0.02f * (0.5f + 0.5f * std::sin(i * 3.1f));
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
        for (int i = 0; i < 120; ++i) loop.advance(1.0f / 60);
    }
};

void runFrames(benchmark::State& state, int ragdolls, int attackSteps = 0) {
    Field field(static_cast<int>(state.range(0)), ragdolls, attackSteps);
    field.touches = 0;
    for (auto _ : state) field.loop.advance(1.0f / 60);
    state.counters["touches/frame"] =
        benchmark::Counter(static_cast<double>(field.touches), benchmark::Counter::kAvgIterations);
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

BENCHMARK(BM_WalkingEnemiesFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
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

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
// and the first step, which puts every new collider in the broadphase tree.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <memory>
#include <vector>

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
            const ck::Vec3 at = startOf(i);
            ck::Object& root = scene.createObject("enemy");
            root.setPosition(at);
            ck::Object& body = scene.createObject("body", &root);
            body.setPosition(at + ck::Vec3{0, 1, 0});
            body.add<ck::RigidBody>().setKinematic(true);
            body.add<ck::CapsuleCollider>(0.4f, 2.0f);
            auto& w = body.add<Walker>();
            w.start = at;
            w.goal = {0, 0, 0};
            w.speed = speedOf(i);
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

    // A deterministic spread over an arc 20 to 120 units from the castle.
    static ck::Vec3 startOf(int i) {
        float a = 0.7f * std::sin(i * 12.9898f);
        float r = 20 + 100 * (0.5f + 0.5f * std::sin(i * 78.233f));
        return {r * std::sin(a), 0, r * std::cos(a)};
    }
    static float speedOf(int i) { return 0.04f + 0.02f * (0.5f + 0.5f * std::sin(i * 3.1f)); }
};

// The same walk with nothing but arrays: each step every walker moves toward the castle, and one
// whose capsule (radius 0.4, 2 high, standing on the ground) meets the castle's box goes back.
struct PlainField {
    std::vector<float> x, z, startX, startZ, speed;
    long touches = 0;

    explicit PlainField(int n) {
        for (int i = 0; i < n; ++i) {
            const ck::Vec3 at = Field::startOf(i);
            x.push_back(at.x);
            z.push_back(at.z);
            startX.push_back(at.x);
            startZ.push_back(at.z);
            speed.push_back(Field::speedOf(i));
        }
    }
    void step() {
        const std::size_t n = x.size();
        for (std::size_t i = 0; i < n; ++i) {
            const float len = std::sqrt(x[i] * x[i] + z[i] * z[i]);
            if (len <= speed[i] || len < 1e-9f) {
                x[i] = z[i] = 0;
            } else {
                const float k = 1 - speed[i] / len;
                x[i] *= k;
                z[i] *= k;
            }
            if (std::fabs(x[i]) <= 5.4f && std::fabs(z[i]) <= 5.4f) {
                ++touches;
                x[i] = startX[i];
                z[i] = startZ[i];
            }
        }
    }
};

double threadMilliseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Milliseconds of this thread's processor time per 60 Hz frame of the plain walk (the frame
// loop's steps of 0.02 s: five frames make four steps, as in the scene).
double plainFrameMilliseconds(int walkers) {
    PlainField plain(walkers);
    constexpr int kSteps = 400;
    const double start = threadMilliseconds();
    for (int i = 0; i < kSteps; ++i) plain.step();
    benchmark::DoNotOptimize(plain.touches);
    return (threadMilliseconds() - start) / kSteps * (50.0 / 60.0);
}

void runFrames(benchmark::State& state, int ragdolls, int attackSteps = 0) {
    const int walkers = static_cast<int>(state.range(0));
    Field field(walkers, ragdolls, attackSteps);
    field.touches = 0;
    const double start = threadMilliseconds();
    for (auto _ : state) field.loop.advance(1.0f / 60);
    const double frameMs = (threadMilliseconds() - start) / static_cast<double>(state.iterations());
    state.counters["touches/frame"] =
        benchmark::Counter(static_cast<double>(field.touches), benchmark::Counter::kAvgIterations);
    if (ragdolls == 0 && attackSteps == 0) {
        const double floorMs = plainFrameMilliseconds(walkers);
        state.counters["floor ms"] = floorMs;
        state.counters["x floor"] = frameMs / floorMs;
    }
}

// Placing a field of walkers: objects, colliders, bodies, and the first frame.
void BM_FieldSetup(benchmark::State& state) {
    for (auto _ : state) {
        auto field = std::make_unique<Field>(static_cast<int>(state.range(0)), 0, 0, 1);
        state.PauseTiming();  // freeing the field is not part of placing it
        field.reset();
        state.ResumeTiming();
    }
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

// Whole 60 Hz frames of the assembled game (every system, component and screen of the scene),
// headless, on the scene's own values.
//
//   BM_Level5Frames        frames 600..1200 of level 5 with a player aiming at the right colour:
//                          the shape of a real level, groups arriving, shots, deaths, the pool.
//                          One iteration is the 600 frames; the counter gives frames per second.
//   BM_WalkingEnemies/N    one frame of a level with N extra walkers (clones of the scene's own
//                          templates) spread up the field, all walking; a fixed 300 frames, so
//                          none of them reaches the castle and the level goes on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "bench/level_start.h"
#include "game/enemies/enemy_generator.h"
#include "game/scene/game_session.h"
#include "tests/game/scene/session_player.h"

namespace {

using bench::kFrame;

SessionOptions benchOptions() {
    SessionOptions o;
    o.inMemory = true;
    o.echoLog = false;
    return o;
}

void BM_Level5Frames(benchmark::State& state) {
    std::int64_t frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::string error;
        auto session = bench::sessionInLevel(5, error);
        if (!error.empty()) state.SkipWithError("Play could not be tapped");
        session_test::AimingPlayer player(*session);
        for (int f = 0; f < 600; ++f) {
            player.beforeFrame();
            session->advance(kFrame);
        }
        state.ResumeTiming();
        for (int f = 600; f < 1200; ++f) {
            player.beforeFrame();
            session->advance(kFrame);
        }
        frames += 600;
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Level5Frames)->Unit(benchmark::kMillisecond);

void BM_WalkingEnemies(benchmark::State& state) {
    GameSession session(benchOptions());
    for (int i = 0; i < 3; ++i) session.advance(kFrame);
    if (!session.tap("Play").empty()) state.SkipWithError("Play could not be tapped");
    session.advance(kFrame);

    const int count = static_cast<int>(state.range(0));
    const GameSceneObjects& o = session.objects();
    EnemyGenerator& generator = *session.generator();
    // A grid across the field's width, from 30 units up: 5 s of walking never reaches the castle.
    const int columns = 15;
    const int rows = (count + columns - 1) / columns;
    const float depth = std::max(1.0f, 60.0f / static_cast<float>(rows));
    for (int i = 0; i < count; ++i) {
        const ck::Vec3 at{static_cast<float>(i % columns - columns / 2), 0,
                          30 + static_cast<float>(i / columns) * depth};
        generator.Spawn(
            o.enemyTemplateList[static_cast<std::size_t>(i) % o.enemyTemplateList.size()], at);
    }
    for (auto _ : state) session.advance(kFrame);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["alive"] = static_cast<double>(session_test::liveEnemies(session).size());
}
BENCHMARK(BM_WalkingEnemies)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

}  // namespace

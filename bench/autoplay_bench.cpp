// The built-in player headless, as `chromakeep autoplay` runs it: fixed 60 Hz frames, seed 1,
// nothing kept. The figure is game time over wall time ("x real"); the same rate at 10 and at
// 100 levels says that the run does not slow down as levels pile up.
//
//   BM_Autoplay/N   N levels played through the screens (menu, upgrades, shop, result), then
//                   the counters: x real, game seconds, levels won, and "x L<n>": the rate of
//                   the attempts at level number n alone (time on the screens between levels
//                   not counted), which shows which levels cost more, and "x L1-10": the rate of
//                   the attempts at levels 1 to 10 together. Level numbers differ in cost (later
//                   ones field more enemies at once), so the overall rate of a long run says how
//                   far it got; the same levels at the same rate in a short run and a long one
//                   say that nothing slows down as levels pile up.
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>

#include "app/player/auto_player.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/scene/game_session.h"
#include "platform/core/scene.h"

namespace {

constexpr float kFrame = 1.0f / 60;
// A level lasts at most 80 s; far beyond that the run is stuck.
constexpr double kStuckSeconds = 600;

void BM_Autoplay(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    double gameSeconds = 0, wallSeconds = 0;
    int won = 0;
    struct Spent {
        double game = 0, wall = 0;
    };
    std::map<std::int32_t, Spent> byLevel;
    for (auto _ : state) {
        byLevel.clear();
        SessionOptions o;
        o.inMemory = true;
        o.echoLog = false;
        o.jobThreads = 2;
        o.drawn = false;
        GameSession session(o);
        const GameManager* gm = session.gameManager();
        const ck::Clock& clock = session.scene().clock();
        app::AutoPlayer player;
        session.advance(kFrame);
        const auto start = std::chrono::steady_clock::now();
        const double startTime = clock.time;
        int played = 0;
        bool inLevel = false;
        double lastChange = clock.time;
        std::int32_t level = 0;
        double levelStart = 0;
        auto levelWallStart = start;
        won = 0;
        while (played < levels) {
            player.act(session);
            session.advance(kFrame);
            const bool playing = gm->PlayTime();
            if (playing != inLevel) {
                const auto now = std::chrono::steady_clock::now();
                if (inLevel) {
                    ++played;
                    won += gm->lastLevelState == LevelState::Win ? 1 : 0;
                    Spent& s = byLevel[level];
                    s.game += clock.time - levelStart;
                    s.wall += std::chrono::duration<double>(now - levelWallStart).count();
                } else {
                    level = gm->_levelManager->GetGameData().Lvl;
                    levelStart = clock.time;
                    levelWallStart = now;
                }
                inLevel = playing;
                lastChange = clock.time;
            }
            if (clock.time - lastChange > kStuckSeconds) {
                state.SkipWithError("the built-in player is stuck");
                return;
            }
        }
        wallSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gameSeconds += clock.time - startTime;
    }
    state.counters["x real"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["game s"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["won"] = won;
    Spent first;
    for (const auto& [n, s] : byLevel) {
        if (s.wall > 0) state.counters["x L" + std::to_string(n)] = s.game / s.wall;
        if (n <= 10) {
            first.game += s.game;
            first.wall += s.wall;
        }
    }
    if (first.wall > 0) state.counters["x L1-10"] = first.game / first.wall;
}
BENCHMARK(BM_Autoplay)->Arg(10)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

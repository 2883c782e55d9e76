// The built-in player headless, as `chromakeep autoplay` runs it: fixed 60 Hz frames, seed 1,
// nothing kept. The figure is game time over wall time ("x real"); the same rate at 10, 100 and
// 500 levels says that the run does not slow down as levels pile up. The machines here differ by
// 2x and are shared, so each figure is also given scaled to a 0.02 ms floor: the plain-array walk
// of 10,000 walkers that bench/physics_bench times, measured in the same run (a machine that
// walks it in 0.04 ms has its rates doubled).
//
//   BM_Autoplay/N   N levels played through the screens (menu, upgrades, shop, result), then
//                   the counters: x real, "x real scaled" (to the floor), "floor ms", game
//                   seconds, levels won, and "x L<n>": the rate of
//                   the attempts at level number n alone (time on the screens between levels
//                   not counted), which shows which levels cost more, and "x L1-10": the rate of
//                   the attempts at levels 1 to 10 together. Level numbers differ in cost (later
//                   ones field more enemies at once), so the overall rate of a long run says how
//                   far it got; the same levels at the same rate in a short run and a long one
//                   say that nothing slows down as levels pile up.
//   BM_LevelByNumber/K   every level number from 1 to 40, the same attempt kAttemptsPerLevel
//                   times, by the player of skill K (0 perfect, 1 casual, seed 1) in a game
//                   started at that level with nothing bought: "x L<n>", the median of the
//                   attempts' game time over wall time, scaled to the floor (a single attempt's
//                   rate is at the mercy of whatever else the machine does meanwhile), "min x"
//                   the lowest of them, "floor ms" the floor as measured.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/player/auto_player.h"
#include "app/player/skill.h"
#include "bench/plain_field.h"
#include "game/core/game_data.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/scene/game_session.h"
#include "platform/core/scene.h"
#include "platform/storage/key_value_store.h"

namespace {

constexpr float kFrame = 1.0f / 60;
// A level lasts at most 80 s; far beyond that the run is stuck.
constexpr double kStuckSeconds = 600;
// The reference machine's floor: the plain walk of kFloorWalkers walkers in 0.02 ms a frame.
constexpr int kFloorWalkers = 10000;
constexpr double kReferenceFloorMs = 0.02;

// A game as `chromakeep autoplay` sets it up: nothing kept, undrawn, two job threads.
SessionOptions autoplaySession() {
    SessionOptions o;
    o.inMemory = true;
    o.echoLog = false;
    o.jobThreads = 2;
    o.drawn = false;
    return o;
}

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
        GameSession session(autoplaySession());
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
    const double floorMs = bench::plainFrameMilliseconds(kFloorWalkers);
    state.counters["x real"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
    state.counters["x real scaled"] =
        wallSeconds > 0 ? gameSeconds / wallSeconds * floorMs / kReferenceFloorMs : 0;
    state.counters["floor ms"] = floorMs;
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
BENCHMARK(BM_Autoplay)->Arg(10)->Arg(100)->Arg(500)->Iterations(1)->Unit(benchmark::kSecond);

// Attempts of each level number whose median BM_LevelByNumber reports.
constexpr int kAttemptsPerLevel = 5;

// One attempt at `level` in a game started there with nothing bought: its game time over wall
// time, or nothing when it did not end.
std::optional<double> attemptRate(int level, const char* skillName) {
    GameSession session(autoplaySession());
    GameData record;
    record.Lvl = level;
    saveGameData(session.store(), record);
    const GameManager* gm = session.gameManager();
    const ck::Clock& clock = session.scene().clock();
    app::AutoPlayer player(app::Strategy::Cheapest, *app::drawSkill(skillName, 1));
    session.advance(kFrame);
    const double startedAt = clock.time;
    while (!gm->PlayTime() && clock.time - startedAt < kStuckSeconds) {
        player.act(session);
        session.advance(kFrame);
    }
    const auto wallStart = std::chrono::steady_clock::now();
    const double gameStart = clock.time;
    while (gm->PlayTime() && clock.time - gameStart < kStuckSeconds) {
        player.act(session);
        session.advance(kFrame);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (gm->PlayTime() || wall <= 0) return std::nullopt;
    return (clock.time - gameStart) / wall;
}

void BM_LevelByNumber(benchmark::State& state) {
    const char* skillName = state.range(0) == 0 ? "perfect" : "casual";
    state.SetLabel(skillName);
    std::map<int, double> rate;
    double floorMs = 0;
    std::vector<double> attempts;
    for (auto _ : state) {
        for (int level = 1; level <= 40; ++level) {
            attempts.clear();
            for (int attempt = 0; attempt < kAttemptsPerLevel; ++attempt) {
                std::optional<double> x = attemptRate(level, skillName);
                if (!x) {
                    state.SkipWithError("an attempt did not end");
                    return;
                }
                attempts.push_back(*x);
            }
            // Every attempt plays the same game; only the machine's interruptions differ.
            std::nth_element(attempts.begin(), attempts.begin() + kAttemptsPerLevel / 2,
                             attempts.end());
            rate[level] = attempts[kAttemptsPerLevel / 2];
        }
        floorMs = bench::plainFrameMilliseconds(kFloorWalkers);
    }
    const double scale = floorMs / kReferenceFloorMs;
    double lowest = 0;
    for (const auto& [level, x] : rate) {
        state.counters["x L" + std::to_string(level)] = x * scale;
        lowest = lowest == 0 ? x * scale : std::min(lowest, x * scale);
    }
    state.counters["min x"] = lowest;
    state.counters["floor ms"] = floorMs;
}
BENCHMARK(BM_LevelByNumber)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// Enemies still on the field at a level end are destroyed rather than kept inactive in the scene,
// and that changes no game: the built-in player plays the same levels, frame for frame, whether
// the pool destroys what it drops or keeps it (PoolManager::keepDropped), for several seeds and
// every spending strategy.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/player/auto_player.h"
#include "app/player/auto_player_strategy.h"
#include "app/script/game_state.h"
#include "game/castle/tower.h"
#include "game/enemies/enemy.h"
#include "game/enemies/pool_manager.h"
#include "game/flow/game_manager.h"
#include "game/scene/game_session.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "tests/support/frame_digest.h"

namespace {

// The built-in player's frame, as `chromakeep autoplay` runs it.
constexpr float kFrame = 1.0f / 60.0f;
// A level that runs this long has stuck; no level lasts more than 80 s of play.
constexpr double kStuckSeconds = 600;

using ck::test::Digest;
using ck::test::kSanitized;

struct Played {
    std::vector<std::string> levels;    // one line per level: number, result, time, kills, coins
    std::vector<std::uint64_t> frames;  // one digest per frame
    std::size_t keptEnemies = 0;        // enemy clones dropped but still in the scene, at the end
    bool stuck = false;
};

// `levels` levels of the built-in player with `seed` and `strategy`: the level lines and, every
// frame, the kills, the living enemies (those on the field and the game's count), the castle's
// hit points and every living enemy's position and hit points.
Played play(std::uint32_t seed, app::Strategy strategy, int levels, bool keepDropped) {
    SessionOptions options;
    options.seed = seed;
    options.inMemory = true;
    options.echoLog = false;
    options.jobThreads = 2;
    options.drawn = false;
    GameSession session(options);
    PoolManager::instance->keepDropped = keepDropped;
    GameManager* gm = session.gameManager();
    Tower* tower = session.tower();
    const ck::Clock& clock = session.scene().clock();
    app::AutoPlayer player(strategy);
    Played run;
    session.advance(kFrame);
    bool inLevel = false;
    int startLevel = 0, startCoins = 0;
    double startTime = 0;
    while (static_cast<int>(run.levels.size()) < levels) {
        player.act(session);
        session.advance(kFrame);
        Digest d;
        d.add(gm->enemyKilled);
        int living = 0;
        for (const app::EnemyView& e : app::enemiesOnField(session)) {
            if (!e.enemy || !e.enemy->isDie) continue;
            ++living;
            d.add(e.position.x);
            d.add(e.position.y);
            d.add(e.position.z);
            d.add(e.enemy->myHealth);
        }
        d.add(living);
        d.add(gm->enemyCount);
        d.add(tower->currentHp);
        run.frames.push_back(d.h);

        const bool playing = gm->PlayTime();
        if (!inLevel && playing) {
            const GameData data = app::savedGame(session);
            startLevel = data.Lvl;
            startCoins = data.Coin;
            startTime = clock.time;
            inLevel = true;
        } else if (inLevel && !playing) {
            const GameData data = app::savedGame(session);
            char line[160];
            std::snprintf(line, sizeof line, "level %d %s %.2f s %d kills %+lld coins %d total",
                          startLevel, gm->lastLevelState == LevelState::Win ? "Win" : "Lose",
                          clock.time - startTime, gm->enemyKilled,
                          static_cast<long long>(data.Coin) - startCoins, data.Coin);
            run.levels.emplace_back(line);
            inLevel = false;
        }
        if (inLevel && clock.time - startTime > kStuckSeconds) {
            run.stuck = true;
            break;
        }
    }
    // Inactive and in no queue: dropped at a level end.
    std::set<const ck::Object*> queued;
    for (const auto& [name, queue] : PoolManager::instance->disabledPool)
        for (const auto& o : queue) queued.insert(o.get());
    for (const auto& root : session.scene().roots())
        if (app::isEnemyClone(session, *root) && !root->activeInHierarchy() &&
            !queued.contains(root.get()))
            ++run.keptEnemies;
    return run;
}

struct Case {
    std::uint32_t seed;
    app::Strategy strategy;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << "seed " << c.seed << ", " << app::strategyName(c.strategy);
}

std::string caseName(const testing::TestParamInfo<Case>& p) {
    return std::string(app::strategyName(p.param.strategy)) + "Seed" + std::to_string(p.param.seed);
}

// The full table plays 5 seeds x 3 strategies x 30 levels, each case in about 1.2 s in the plain
// build (measured). The sanitizer build took 17 s for one case of only 15 levels, the full table
// would take 8 or 9 minutes there: it plays seed 1 with each strategy for 15 levels. Every level
// end leaves some enemies (a won level its freshly dead), and 15 levels reach the first lost
// attempts, which leave the most.
std::vector<Case> cases() {
    std::vector<Case> out;
    const std::uint32_t seeds = kSanitized ? 1 : 5;
    for (app::Strategy s : {app::Strategy::Cheapest, app::Strategy::Value, app::Strategy::Thrifty})
        for (std::uint32_t seed = 1; seed <= seeds; ++seed) out.push_back({seed, s});
    return out;
}
constexpr int kLevels = kSanitized ? 15 : 30;

class DroppedEnemies : public testing::TestWithParam<Case> {};

TEST_P(DroppedEnemies, DestroyingThemChangesNoLevelAndNoFrame) {
    const Case c = GetParam();
    const Played kept = play(c.seed, c.strategy, kLevels, /*keepDropped=*/true);
    const Played destroyed = play(c.seed, c.strategy, kLevels, /*keepDropped=*/false);
    ASSERT_FALSE(kept.stuck);
    ASSERT_FALSE(destroyed.stuck);
    ASSERT_EQ(kept.levels.size(), static_cast<std::size_t>(kLevels));
    EXPECT_GT(kept.keptEnemies, 0u) << "some level ended with enemies on the field";
    EXPECT_EQ(destroyed.keptEnemies, 0u) << "none of them is left in the scene";
    EXPECT_EQ(destroyed.levels, kept.levels);
    ASSERT_EQ(destroyed.frames.size(), kept.frames.size());
    for (std::size_t i = 0; i < kept.frames.size(); ++i)
        ASSERT_EQ(destroyed.frames[i], kept.frames[i]) << "first different frame: " << i;
}

INSTANTIATE_TEST_SUITE_P(Autoplay, DroppedEnemies, testing::ValuesIn(cases()), caseName);

}  // namespace

// A whole level with the real generator, enemies, pool and castle and nobody shooting: groups come
// on time, walk to the castle and attack it, the castle falls, everybody leaves, the level is lost.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/enemies/enemy_scene.h"

namespace {

using enemy_test::EnemyScene;
using enemy_test::Options;

// Records every level end.
class EndWatcher : public ck::Cloneable<EndWatcher> {
public:
    std::vector<LevelState> ends;
    void OnEnd(LevelState state) { ends.push_back(state); }
};

TEST(EnemyLevel, UndefendedCastleFallsAndTheLevelIsLost) {
    Options o;
    o.level = 1;
    o.castleHp = 100;
    EnemyScene s(o);
    auto& watcher = s.scene.createObject("Watcher").add<EndWatcher>();
    s.levels->OnEnd.subscribe(watcher, &EndWatcher::OnEnd);

    s.play();
    ASSERT_TRUE(s.gm->PlayTime());
    EXPECT_EQ(s.tower->currentHp, 100.0f);

    std::vector<double> groupTimes;
    int lastSpawned = 0;
    bool sawWalking = false, sawAttacking = false;
    float lowestHp = s.tower->currentHp;
    const double started = s.scene.clock().time;
    while (watcher.ends.empty() && s.scene.clock().time - started < 60) {
        s.frame();
        if (s.pool->spawnedUnits != lastSpawned) {
            EXPECT_EQ(s.pool->spawnedUnits - lastSpawned, 2) << "level 1 groups have two members";
            lastSpawned = s.pool->spawnedUnits;
            groupTimes.push_back(s.scene.clock().time - started);
        }
        for (Enemy* e : s.activeEnemies()) {
            if (e->moving) sawWalking = true;
            if (!e->moving && e->isDie) sawAttacking = true;
        }
        if (s.tower->currentHp < lowestHp) lowestHp = s.tower->currentHp;
    }

    ASSERT_EQ(watcher.ends, (std::vector<LevelState>{LevelState::Lose}));
    EXPECT_TRUE(sawWalking);
    EXPECT_TRUE(sawAttacking);
    EXPECT_LT(lowestHp, 100.0f) << "the castle was hit before it fell";

    // Groups every 1.5 s, rounded up to whole 1/60 s frames, the first 1.5 s after the start.
    ASSERT_GE(groupTimes.size(), 5u);
    for (std::size_t i = 0; i < groupTimes.size(); ++i) {
        EXPECT_NEAR(groupTimes[i], 1.5 * static_cast<double>(i + 1), (i + 1) * (1.0 / 60) + 1e-4)
            << "group " << i;
        EXPECT_GE(groupTimes[i], 1.5 * static_cast<double>(i + 1) - 1e-4) << "group " << i;
    }

    // Inside GetDamage the level ended: play stops, every enemy leaves the field, and the castle
    // is whole again.
    EXPECT_FALSE(s.gm->PlayTime());
    EXPECT_EQ(s.gm->lastLevelState, LevelState::Lose);
    EXPECT_EQ(s.gm->enemyKilled, 0);
    EXPECT_TRUE(s.activeEnemies().empty());
    EXPECT_EQ(s.tower->currentHp, 100.0f);
    // Nobody died, so nobody was queued; the level's enemies are dropped, not kept in the scene.
    EXPECT_GT(s.pool->spawnedUnits, 0);
    EXPECT_TRUE(s.allEnemyClones().empty());
    for (const auto& [name, queue] : s.pool->disabledPool) EXPECT_TRUE(queue.empty()) << name;

    // Nothing moves on afterwards: no groups, no attacks, no second loss.
    const int spawned = s.pool->spawnedUnits;
    s.runSeconds(10.0f);
    EXPECT_EQ(s.pool->spawnedUnits, spawned);
    EXPECT_EQ(watcher.ends.size(), 1u);
    EXPECT_EQ(s.tower->currentHp, 100.0f);
}

}  // namespace

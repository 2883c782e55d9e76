// The game's singleton slots are per thread: games driven on different threads at once (the
// balance run's players) each see their own, and one ending leaves the others' slots alone.
#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "game/enemies/enemy_generator.h"
#include "game/enemies/pool_manager.h"
#include "game/feel/colour_marks.h"
#include "game/flow/audio_manager.h"
#include "game/flow/game_manager.h"
#include "game/scene/game_session.h"
#include "game/weapons/game_play.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/rage_system.h"
#include "tests/game/scene/session_player.h"

namespace {

using Slots = std::array<const void*, 8>;

// Reads the slots of whichever thread calls it, so the same call gives different addresses on
// different threads. The order is fixed, which lets the test compare two snapshots index by index.
Slots slots() {
    return {GameManager::instance,    AudioManager::instance, GamePlay::Instance,
            RageSystem::instance,     GunManager::instance,   PoolManager::instance,
            EnemyGenerator::Instance, ColourMarks::instance};
}

}  // namespace

TEST(SingletonSlots, EachThreadsGameHasItsOwnAndKeepsThemWhenAnotherEnds) {
    // Stays alive to the end of the test, so the second game cannot be handed the same addresses
    // and the inequality below means two distinct sets of objects.
    GameSession here(session_test::quietSession());
    here.advance(1.0f / 60);
    const Slots mine = slots();
    for (std::size_t i = 0; i < mine.size(); ++i) EXPECT_NE(mine[i], nullptr) << "slot " << i;

    // Filled by the other thread and read here only after join(), which orders those writes before
    // the reads.
    Slots before{}, theirs{}, after{};
    std::thread other([&] {
        before = slots();
        {
            // The inner scope destroys this session before the last snapshot, so `after` shows
            // what its ending leaves behind.
            GameSession there(session_test::quietSession());
            there.advance(1.0f / 60);
            theirs = slots();
        }
        after = slots();
    });
    other.join();
    for (std::size_t i = 0; i < mine.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(before[i], nullptr) << "a new thread starts with empty slots";
        EXPECT_NE(theirs[i], nullptr);
        EXPECT_NE(theirs[i], mine[i]) << "the other game's own";
        EXPECT_EQ(after[i], nullptr) << "emptied when that game ended";
    }
    EXPECT_EQ(slots(), mine) << "this thread's game keeps its slots";
    here.advance(1.0f / 60);  // and still runs
}

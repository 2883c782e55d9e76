// One built-in player of a balance run: a game of its own in memory, played for a number of levels
// by a strategy, with an account of every level: attempts, result, game time, kills, coins earned
// and spent on each track and shop item, the track levels, and the coins held at its end against
// the price of the cheapest next upgrade.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/player/auto_player_strategy.h"
#include "app/player/skill.h"
#include "game/castle/unlock_progress.h"
#include "game/core/game_data.h"
#include "game/scene/scene_values.h"
#include "platform/core/math.h"

namespace app {

// Shop items in the accounts: the weapons sold (1..), then the castles (1..).
inline constexpr std::size_t kShopItems =
    static_cast<std::size_t>(kUnlockableWeapons) + static_cast<std::size_t>(kUnlockableTowers);

struct LevelAccount {
    int level = 0;
    int attempts = 0;
    bool won = false;
    double seconds = 0;  // game time over all attempts
    int kills = 0;
    long long earned = 0;
    std::array<long long, 3> spentOnTracks{};  // fire rate, castle, rage
    std::array<long long, kShopItems> spentOnItems{};
    long long spentOther = 0;  // coins gone without a purchase seen (kept so the sums add up)
    std::array<int, 3> trackLevels{};  // during the last attempt
    int coinsAtEnd = 0;                // after the last attempt's reward
    int nextUpgradePrice = -1;         // the cheapest next upgrade then; -1: every track at max
    int lostAttempts() const { return attempts - (won ? 1 : 0); }
};

// One attempt at a level, as it ended.
struct AttemptRow {
    int level = 0;
    int attempt = 0;  // 1 for the first attempt at the level
    bool won = false;
    double seconds = 0;  // game time from its start to its end (the castle's fall, on a loss)
    int kills = 0;
    int enemiesLeft = 0;  // alive on the field when it ended
    // Castle hit points the enemies struck off, by kind: walkers, brutes, the boss.
    std::array<double, 3> hpLost{};
    long long earned = 0;
    // Coins spent, and upgrade levels and shop items bought, between the previous attempt's end
    // (or the run's start) and this attempt's start.
    long long spentBefore = 0;
    int boughtBefore = 0;
};

// Why a player's run ended: every attempt of its budget played, or its patience ran out.
enum class StopReason { Budget, Patience, Stuck };

struct PlayerRun {
    std::uint32_t seed = 0;
    SkillProfile profile = SkillProfile::Perfect;
    // The player closed the game (its patience ran out) before playing all its levels.
    bool closed = false;
    std::vector<LevelAccount> levels;  // by level number, each level played once or more
    GameData finalRecord;              // the saved game record at the end
    std::array<int, 3> finalTracks{};
    bool stuck = false;  // a level or a screen did not end within the run's limit
    // Lost attempts in a row at the run's end (a closed player's: what its patience took).
    int lostInARow = 0;
    std::vector<AttemptRow> attempts;  // in the order played
    StopReason stopReason() const {
        return stuck ? StopReason::Stuck : closed ? StopReason::Patience : StopReason::Budget;
    }
};

// Plays `levels` levels (attempts, as autoplay counts them) with seed `seed` and the skill drawn
// for it (drawSkill(skillName, seed)), then leaves the last result screen, exactly as
// `chromakeep autoplay --seed S --levels N --strategy X --skill K` plays them: a player whose
// patience runs out stops there. Adds 1 to `levelsDone` after each level, and what it did not play
// when it stops early.
// `values`: the scene's values the game is set up with (the design played).
// `screen`: the virtual screen of the game, as autoplay's --screen.
PlayerRun playBalancePlayer(std::uint32_t seed, int levels, Strategy strategy,
                            std::string_view skillName, const SceneValues& values,
                            std::atomic<long long>& levelsDone, ck::Vec2 screen = {1080, 1920});

}  // namespace app

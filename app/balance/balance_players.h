// Many balance players side by side: every player of a run on every design, spread over the
// machine's cores, with a progress bar and an estimate of the time left on a terminal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/balance/balance_report.h"
#include "app/player/auto_player_strategy.h"
#include "game/scene/scene_values.h"

namespace app {

// The scene's values a run is played on, and the name the report gives them.
struct Design {
    std::string name;
    SceneValues values;
};

// The run the report describes (the first player's seed: player k has seed + k - 1), and how many
// players are played at once.
struct BalancePlan : BalanceSettings {
    int threads = 0;  // players played at once; 0: one per hardware thread
    // Only the players k (counted from 1) with k ≡ shardIndex (mod shardCount) are played; the
    // others' runs are left empty.
    int shardIndex = 1;
    int shardCount = 1;
};

// Plays every player of `plan` on every design (the same players, seed for seed, on each) and
// returns the runs by design, players in seed order. Returns the number of threads used in
// `threadsUsed`.
std::vector<DesignRuns> playDesigns(const BalancePlan& plan, const std::vector<Design>& designs,
                                    int& threadsUsed);

}  // namespace app

// A balance run spread over processes or machines: a shard plays the players k with k ≡ K (mod N)
// and writes what they did as a partial result (balance-part.json); merging the parts of all N
// shards gives the runs one process playing every player would have, so the report written from
// them is the same, byte for byte.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "app/balance/balance_players.h"

namespace app {

inline constexpr const char* kPartFile = "balance-part.json";

// Which players a shard plays: K of N, K from 1 to N.
struct Shard {
    int index = 1;
    int count = 1;
    // Player k (counted from 1) is this shard's.
    bool plays(int player) const { return player % count == index % count; }
};

// "K/N" with 1 ≤ K ≤ N ≤ 100000; throws UsageError naming the text otherwise.
Shard parseShard(const std::string& text);

// The partial result of a shard: the plan, the designs' names, the shard, and every run of its
// players (the others are left out).
std::string partText(const BalancePlan& plan, const std::vector<DesignRuns>& runs, Shard shard);

// The runs of every player, joined from the parts in `dirs` (each holding balance-part.json) in
// the order one run would give them, and the plan they were played with (threads 0). Throws
// UsageError naming the file when a part cannot be read, parts disagree on the plan or the
// designs, or a player is missing or given twice.
std::vector<DesignRuns> mergeParts(const std::vector<std::string>& dirs, BalancePlan& plan);

}  // namespace app

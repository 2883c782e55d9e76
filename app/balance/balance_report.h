// The balance report of many built-in players: balance.csv, one row per player and level played,
// and balance.html, a page of plots (svg_plot.h) and a table by level that opens offline.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/player/auto_player_strategy.h"
#include "app/balance/balance_run.h"

namespace app {

struct BalanceSettings {
    int players = 0;
    int levels = 0;
    std::uint32_t seed = 1;
    Strategy strategy = Strategy::Cheapest;
};

// The CSV header and rows. Each row: one player's account of one level.
void writeBalanceCsv(std::ostream& out, const std::vector<PlayerRun>& runs);

// The plots' ids, one per figure, in page order.
inline constexpr const char* kBalanceFigures[] = {"win-rate", "attempts", "coins-vs-price", "time",
                                                  "stalls"};

// The whole page.
std::string balanceHtml(const BalanceSettings& settings, const std::vector<PlayerRun>& runs);

// One line on where players stall: the level with the most lost attempts and how many players
// ended their run stuck there.
std::string wallSummary(const std::vector<PlayerRun>& runs);

}  // namespace app

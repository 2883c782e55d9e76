// The balance report of many built-in players on one design or more (a design: the scene's values
// the game was played with): balance.csv, one row per design, player and level played, and
// balance.html, a page of plots (svg_plot.h) that draws every design side by side, with a table
// by level for each, and opens offline.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/balance/balance_run.h"
#include "app/player/auto_player_strategy.h"

namespace app {

struct BalanceSettings {
    int players = 0;
    int levels = 0;
    std::uint32_t seed = 1;
    Strategy strategy = Strategy::Cheapest;
    std::string skill = "perfect";
    // The virtual screen every player's game has (aims and presses are made on it).
    int screenWidth = 1080, screenHeight = 1920;
};

// The same players on one design.
struct DesignRuns {
    std::string name;  // the values file's name, or "own" for the game's own values
    std::vector<PlayerRun> runs;
};

// The CSV header and rows. Each row: one player's account of one level on one design.
void writeBalanceCsv(std::ostream& out, const std::vector<DesignRuns>& designs);

// balance-attempts.csv: one row per design, player and attempt, in the order played.
void writeAttemptsCsv(std::ostream& out, const std::vector<DesignRuns>& designs);

// One line per skill profile on why its players stopped: "casual: 60 stopped by patience (after
// 3 to 5 lost attempts in a row), 31 still playing when the run's 40 attempts ran out".
std::vector<std::string> stopSummary(const std::vector<PlayerRun>& runs, int levels);

// The plots' ids, one per figure, in page order.
inline constexpr const char* kBalanceFigures[] = {
    "funnel", "win-rate", "attempts", "attempts-spread", "coins-vs-price", "time", "stalls"};

// The whole page.
std::string balanceHtml(const BalanceSettings& settings, const std::vector<DesignRuns>& designs);

// One line on where players stall: the level with the most lost attempts and how many players
// ended their run stuck there.
std::string wallSummary(const std::vector<PlayerRun>& runs);

// One line per skill profile on how far its players get: "casual: 90 players, half stop by level
// 8, 11 % get past level 10, 0 % past level 20" (past every tenth level up to `levels`).
std::vector<std::string> reachSummary(const std::vector<PlayerRun>& runs, int levels);

}  // namespace app

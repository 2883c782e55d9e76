#include "app/balance/balance_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>

#include "app/balance/svg_plot.h"

namespace app {

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Everything the figures show about one level, over all players who played it.
struct LevelFigures {
    int reached = 0, passed = 0;
    long long attempts = 0, attemptsOfPassed = 0, lost = 0;
    double seconds = 0;
    double coinsAtEnd = 0;
    double nextPrice = 0;
    int priced = 0;
    int endedHere = 0;  // players whose run ended on this level without passing it
};

std::map<int, LevelFigures> byLevel(const std::vector<PlayerRun>& runs) {
    std::map<int, LevelFigures> out;
    for (const PlayerRun& run : runs) {
        for (const LevelAccount& r : run.levels) {
            if (r.attempts == 0) continue;
            LevelFigures& f = out[r.level];
            ++f.reached;
            f.attempts += r.attempts;
            f.lost += r.lostAttempts();
            f.seconds += r.seconds;
            f.coinsAtEnd += r.coinsAtEnd;
            if (r.won) {
                ++f.passed;
                f.attemptsOfPassed += r.attempts;
            }
            if (r.nextUpgradePrice >= 0) {
                f.nextPrice += r.nextUpgradePrice;
                ++f.priced;
            }
        }
        if (!run.levels.empty() && !run.levels.back().won && run.levels.back().attempts > 0)
            ++out[run.levels.back().level].endedHere;
    }
    return out;
}

double ratio(double a, double b) {
    return b > 0 ? a / b : kNone;
}

std::string fixed(double v, int digits) {
    if (!std::isfinite(v)) return "";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

}  // namespace

void writeBalanceCsv(std::ostream& out, const std::vector<PlayerRun>& runs) {
    out << "player,seed,profile,level,attempts,win,game_seconds,kills,coins_earned,spent_fire_rate,"
           "spent_castle_hp,spent_rage,spent_weapon1,spent_weapon2,spent_weapon3,spent_castle1,"
           "spent_castle2,spent_other,fire_rate_level,castle_hp_level,rage_level,coins_at_end,"
           "next_upgrade_price\n";
    for (std::size_t p = 0; p < runs.size(); ++p) {
        const PlayerRun& run = runs[p];
        for (const LevelAccount& r : run.levels) {
            out << p + 1 << ',' << run.seed << ',' << skillProfileName(run.profile) << ','
                << r.level << ',' << r.attempts << ','
                << (r.won ? 1 : 0) << ',' << fixed(r.seconds, 2) << ',' << r.kills << ','
                << r.earned;
            for (long long v : r.spentOnTracks) out << ',' << v;
            for (long long v : r.spentOnItems) out << ',' << v;
            out << ',' << r.spentOther;
            for (int v : r.trackLevels) out << ',' << v;
            out << ',' << r.coinsAtEnd << ',' << r.nextUpgradePrice << '\n';
        }
    }
}

std::string wallSummary(const std::vector<PlayerRun>& runs) {
    const auto levels = byLevel(runs);
    int worst = 0;
    long long lost = 0;
    for (const auto& [level, f] : levels)
        if (f.lost > lost) {
            worst = level;
            lost = f.lost;
        }
    if (worst == 0) return "no level was lost";
    const LevelFigures& f = levels.at(worst);
    char buf[200];
    std::snprintf(buf, sizeof buf,
                  "players stall at level %d: %lld lost attempts there, %d of %zu players ended "
                  "their run on it, %d of the %d who reached it passed it",
                  worst, lost, f.endedHere, runs.size(), f.passed, f.reached);
    return buf;
}

std::string balanceHtml(const BalanceSettings& settings, const std::vector<PlayerRun>& runs) {
    const auto levels = byLevel(runs);
    std::vector<std::string> x;
    std::vector<double> winRate, attempts, coins, price, seconds, lost, ended;
    for (const auto& [level, f] : levels) {
        x.push_back(std::to_string(level));
        winRate.push_back(ratio(f.passed, f.reached));
        attempts.push_back(ratio(static_cast<double>(f.attemptsOfPassed), f.passed));
        coins.push_back(ratio(f.coinsAtEnd, f.reached));
        price.push_back(ratio(f.nextPrice, f.priced));
        seconds.push_back(ratio(f.seconds, static_cast<double>(f.attempts)));
        lost.push_back(static_cast<double>(f.lost));
        ended.push_back(f.endedHere);
    }
    std::vector<Plot> plots{
        {kBalanceFigures[0],
         "Win rate by level: players who passed it, of those who reached it",
         "level",
         "win rate",
         x,
         {{"passed", winRate, "#3b7dd8", true}},
         0,
         1,
         true},
        {kBalanceFigures[1],
         "Attempts to pass each level (mean, players who passed it)",
         "level",
         "attempts",
         x,
         {{"attempts", attempts, "#8e44ad", true}}},
        {kBalanceFigures[2],
         "Coins held at the end of each level against the next upgrade's price (means)",
         "level",
         "coins",
         x,
         {{"coins held", coins, "#d4a017", false},
          {"cheapest next upgrade", price, "#c0392b", false}}},
        {kBalanceFigures[3],
         "Time per level: game seconds per attempt (mean)",
         "level",
         "seconds",
         x,
         {{"seconds", seconds, "#16a085", true}}},
        {kBalanceFigures[4],
         "Where players stall: lost attempts, and runs that ended stuck there",
         "level",
         "count",
         x,
         {{"lost attempts", lost, "#c0392b", true}, {"runs ended here", ended, "#555555", true}}},
    };

    std::string h =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Chroma Keep balance report</title>\n<style>\n"
        "body{font-family:sans-serif;margin:24px;color:#222;max-width:820px}\n"
        "svg.plot{display:block;margin:18px 0;background:#fafafa;border:1px solid #ddd}\n"
        ".title{font-size:14px;font-weight:bold}.tick{font-size:11px;fill:#444}"
        ".label{font-size:12px;fill:#222}.grid{stroke:#e2e2e2}.axis{stroke:#888}\n"
        "table{border-collapse:collapse;font-size:12px}td,th{border:1px solid #ccc;padding:2px "
        "6px;text-align:right}\n</style>\n</head>\n<body>\n<h1>Chroma Keep balance report</h1>\n";
    char buf[320];
    std::snprintf(
        buf, sizeof buf,
        "<p>%d built-in players (seeds %u to %u), %d levels each, strategy "
        "<b>%s</b>.</p>\n",
        settings.players, settings.seed,
        static_cast<unsigned>(settings.seed + static_cast<unsigned>(settings.players) - 1u),
        settings.levels, std::string(strategyName(settings.strategy)).c_str());
    h += buf;
    h += "<p><b>" + xmlEscape(wallSummary(runs)) + ".</b></p>\n";
    for (const Plot& p : plots) h += svgPlot(p);
    h += "<h2>By level</h2>\n<table>\n<tr><th>level</th><th>reached</th><th>passed</th>"
         "<th>win rate</th><th>attempts to pass</th><th>lost attempts</th><th>s per attempt</th>"
         "<th>coins held</th><th>next upgrade</th></tr>\n";
    std::size_t i = 0;
    for (const auto& [level, f] : levels) {
        h += "<tr><td>" + std::to_string(level) + "</td><td>" + std::to_string(f.reached) +
             "</td><td>" + std::to_string(f.passed) + "</td><td>" + fixed(winRate[i] * 100, 0) +
             "%</td><td>" + fixed(attempts[i], 2) + "</td><td>" + std::to_string(f.lost) +
             "</td><td>" + fixed(seconds[i], 1) + "</td><td>" + fixed(coins[i], 0) + "</td><td>" +
             fixed(price[i], 0) + "</td></tr>\n";
        ++i;
    }
    h += "</table>\n</body>\n</html>\n";
    return h;
}

}  // namespace app

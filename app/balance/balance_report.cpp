/*
 * Turns the runs of many built-in players into CSV rows, summary lines and an HTML page with plots
 * and tables. Most figures come from byLevel, which folds a list of runs into sums per level;
 * means and percentiles are taken from those sums only when a table or plot asks for them. The
 * funnel, the past-level plots and the reach lines work from each player's highest level instead.
 * For the plots, the levels any design reached form one shared axis, and a value that does not
 * exist travels as NaN until it is drawn or printed.
 */
#include "app/balance/balance_report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>

#include "app/balance/svg_plot.h"

namespace app {

namespace {

// Stands for "no value", as opposed to zero. It survives arithmetic such as the * 100 of a win
// rate, and fixed() prints it as empty text.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

// Everything the figures show about one level, over all players of a design who played it.
struct LevelFigures {
    // Counted once per account with at least one attempt, so `passed` cannot exceed `reached`.
    int reached = 0, passed = 0;
    // attemptsOfPassed leaves out players who never passed the level; dividing `attempts` by
    // `passed` would charge their attempts to those who did.
    long long attempts = 0, attemptsOfPassed = 0, lost = 0;
    std::vector<int> attemptsToPass;  // of each player who passed it
    double seconds = 0;
    double coinsAtEnd = 0;
    // A sum over the accounts that had a price, with `priced` as its divisor, which may be smaller
    // than `reached`.
    double nextPrice = 0;
    int priced = 0;
    int endedHere = 0;  // players whose run ended on this level without passing it
};

// Collects sums and counts, not means; the callers divide through ratio(), each by the count that
// fits. The map keeps levels in rising order, which the tables rely on.
std::map<int, LevelFigures> byLevel(const std::vector<PlayerRun>& runs) {
    std::map<int, LevelFigures> out;
    for (const PlayerRun& run : runs) {
        for (const LevelAccount& r : run.levels) {
            // Skipped before out[] is touched, since that access alone would create an entry and
            // show a level nobody played.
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
                f.attemptsToPass.push_back(r.attempts);
            }
            // A negative price means there is none to count. Prices 100 and -1 give a mean of 100
            // over one account, not 49.5 over two.
            if (r.nextUpgradePrice >= 0) {
                f.nextPrice += r.nextUpgradePrice;
                ++f.priced;
            }
        }
        // Only the last account can be where a run ended, and only if it was played and not won.
        // Having attempts, it already has an entry from the loop above, so this adds no level.
        if (!run.levels.empty() && !run.levels.back().won && run.levels.back().attempts > 0)
            ++out[run.levels.back().level].endedHere;
    }
    // percentile() takes values by rank and needs them in rising order.
    for (auto& [level, f] : out) std::sort(f.attemptsToPass.begin(), f.attemptsToPass.end());
    return out;
}

// The highest level a player played at least once.
int reachedLevel(const PlayerRun& run) {
    // Stays 0 for a player with no played level, who then still counts among the players in the
    // shares built on this.
    int best = 0;
    for (const LevelAccount& r : run.levels)
        if (r.attempts > 0) best = std::max(best, r.level);
    return best;
}

// An empty group has no mean, so a divisor of zero gives kNone instead of a division by zero.
double ratio(double a, double b) {
    return b > 0 ? a / b : kNone;
}

// The nearest-rank percentile of sorted values; NaN when there are none.
double percentile(const std::vector<int>& sorted, double p) {
    if (sorted.empty()) return kNone;
    // For the five values 1, 1, 2, 4, 9 the p50 rank is ceil(2.5) = 3, which is the value 2, and
    // the p90 rank is ceil(4.5) = 5, the value 9. The clamp keeps the rank within 1 and the size,
    // even for p = 0.
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

// A missing value becomes an empty cell rather than the text "nan".
std::string fixed(double v, int digits) {
    if (!std::isfinite(v)) return "";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// Colours of the series kinds, one palette per design: the second design's are darker, the third
// another hue; each design also has its own line style (svg_plot.h), so four designs and more
// stay apart.
const char* const kPalettes[][3] = {{"#3b7dd8", "#d4a017", "#c0392b"},
                                    {"#1b3f73", "#7a5c08", "#6e1f17"},
                                    {"#16a085", "#8e44ad", "#555555"}};

// designs[d] belongs to the d-th entry of the DesignRuns list passed beside it; the functions
// below use one index for both.
struct Figures {
    std::vector<std::string> x;  // the levels any design reached
    std::vector<std::map<int, LevelFigures>> designs;
};

// One series per design of the values `value(level figures)` gives, over the shared levels.
template <class Value>
std::vector<PlotSeries> perDesign(const Figures& f, const std::vector<DesignRuns>& designs,
                                  const std::string& name, int colour, bool bars, Value value) {
    // The design picks the palette row and `colour` the column, so one measure keeps its column
    // across designs. The design's name is added to the series name only when there is more than
    // one to tell apart.
    std::vector<PlotSeries> out;
    for (std::size_t d = 0; d < designs.size(); ++d) {
        PlotSeries s{designs.size() > 1 ? name + " (" + designs[d].name + ")" : name,
                     {},
                     kPalettes[d % 3][colour],
                     bars,
                     static_cast<int>(d)};
        // Each series gets exactly one value per label. If one design reached levels 1 to 5 and
        // another 1 to 3, the second has kNone at 4 and 5 and stays aligned with the axis.
        for (const std::string& label : f.x) {
            auto it = f.designs[d].find(std::stoi(label));
            s.values.push_back(it == f.designs[d].end() ? kNone : value(it->second));
        }
        out.push_back(std::move(s));
    }
    return out;
}

// `more` is taken by value, so its series can be moved out whatever the caller passed.
void append(std::vector<PlotSeries>& to, std::vector<PlotSeries> more) {
    for (PlotSeries& s : more) to.push_back(std::move(s));
}

// The share of each profile's players (of each design) who reach each level.
std::vector<PlotSeries> funnel(const Figures& f, const std::vector<DesignRuns>& designs) {
    // Picked by profile, so a profile has the same colour in every design; the design index at the
    // end of the series tells the designs apart.
    static const char* const kProfileColours[] = {"#c0392b", "#d4a017", "#3b7dd8", "#555555"};
    std::vector<PlotSeries> out;
    for (std::size_t d = 0; d < designs.size(); ++d) {
        // Groups by profile within one design. A profile gets its entry with its first player, so
        // the division below never meets an empty list.
        std::map<SkillProfile, std::vector<int>> reached;
        for (const PlayerRun& run : designs[d].runs)
            reached[run.profile].push_back(reachedLevel(run));
        for (const auto& [profile, levels] : reached) {
            std::string name(skillProfileName(profile));
            if (designs.size() > 1) name += " (" + designs[d].name + ")";
            PlotSeries s{name,
                         {},
                         kProfileColours[static_cast<int>(profile) % 4],
                         false,
                         static_cast<int>(d)};
            for (const std::string& label : f.x) {
                const int level = std::stoi(label);
                // Of players whose highest levels are 3, 5 and 8, two count at level 5, a share of
                // 2/3. The comparison includes the level itself, because playing it is reaching
                // it.
                const auto n =
                    std::count_if(levels.begin(), levels.end(), [&](int r) { return r >= level; });
                s.values.push_back(static_cast<double>(n) / static_cast<double>(levels.size()));
            }
            out.push_back(std::move(s));
        }
    }
    return out;
}

// The share of one profile's players past each level (won it), one line per design: which design
// keeps more of them playing, at a glance.
std::vector<PlotSeries> pastByDesign(const Figures& f, const std::vector<DesignRuns>& designs,
                                     SkillProfile profile) {
    std::vector<PlotSeries> out;
    for (std::size_t d = 0; d < designs.size(); ++d) {
        std::vector<int> reached;
        for (const PlayerRun& run : designs[d].runs)
            if (run.profile == profile) reached.push_back(reachedLevel(run));
        // The palette row changes with each design and the column after every three: design 3
        // takes row 0, column 1. Nine designs thus get different colours before one repeats.
        PlotSeries s{designs[d].name, {}, kPalettes[d % 3][d / 3 % 3], false, static_cast<int>(d)};
        for (const std::string& label : f.x) {
            const int level = std::stoi(label);
            // Strictly above, unlike in funnel(): a player whose highest level is 5 has reached 5
            // here but is past 4 only.
            const auto n =
                std::count_if(reached.begin(), reached.end(), [&](int r) { return r > level; });
            // A design without players of this profile has no share at all, which differs from a
            // share of 0.
            s.values.push_back(reached.empty()
                                   ? kNone
                                   : static_cast<double>(n) / static_cast<double>(reached.size()));
        }
        out.push_back(std::move(s));
    }
    return out;
}

// Per level, a column group per profile: how many reached it, passed it, and the mean attempts
// of those who passed.
std::string profileTable(const std::vector<PlayerRun>& runs) {
    // Both maps have the same profiles as keys. Walking `of` for the heading and again for each
    // row keeps the column groups in the same order.
    std::map<SkillProfile, std::map<int, LevelFigures>> by;
    std::map<SkillProfile, std::vector<PlayerRun>> of;
    for (const PlayerRun& run : runs) of[run.profile].push_back(run);
    // The union over the profiles, so a level that one profile alone reached still gets a row.
    std::set<int> levels;
    for (const auto& [profile, list] : of) {
        by[profile] = byLevel(list);
        for (const auto& [level, f] : by[profile]) levels.insert(level);
    }
    std::string h = "<table>\n<tr><th></th>";
    for (const auto& [profile, list] : of)
        h += "<th colspan=\"3\">" + std::string(skillProfileName(profile)) + " (" +
             std::to_string(list.size()) + ")</th>";
    h += "</tr>\n<tr><th>level</th>";
    for (std::size_t i = 0; i < of.size(); ++i)
        h += "<th>reached</th><th>passed</th><th>attempts to pass</th>";
    h += "</tr>\n";
    for (int level : levels) {
        h += "<tr><td>" + std::to_string(level) + "</td>";
        for (const auto& [profile, list] : of) {
            // find() rather than [], which would add an empty entry. A level this profile never
            // reached shows zeros and an empty mean, since nobody passed it.
            const auto it = by[profile].find(level);
            if (it == by[profile].end()) {
                h += "<td>0</td><td>0</td><td></td>";
                continue;
            }
            const LevelFigures& f = it->second;
            h += "<td>" + std::to_string(f.reached) + "</td><td>" + std::to_string(f.passed) +
                 "</td><td>" + fixed(ratio(static_cast<double>(f.attemptsOfPassed), f.passed), 2) +
                 "</td>";
        }
        h += "</tr>\n";
    }
    return h + "</table>\n";
}

std::string designTable(const std::map<int, LevelFigures>& levels) {
    std::string h =
        "<table>\n<tr><th>level</th><th>reached</th><th>passed</th><th>win rate</th>"
        "<th>attempts to pass</th><th>p10 / p50 / p90</th><th>lost attempts</th>"
        "<th>s per attempt</th><th>coins held</th><th>next upgrade</th></tr>\n";
    // The columns divide by different counts: wins and coins by players who reached the level,
    // attempts to pass by those who passed it, seconds by attempts, and prices by accounts that
    // had one. On a level nobody passed, the mean and the percentiles are left empty.
    for (const auto& [level, f] : levels) {
        h += "<tr><td>" + std::to_string(level) + "</td><td>" + std::to_string(f.reached) +
             "</td><td>" + std::to_string(f.passed) + "</td><td>" +
             fixed(ratio(f.passed, f.reached) * 100, 0) + "%</td><td>" +
             fixed(ratio(static_cast<double>(f.attemptsOfPassed), f.passed), 2) + "</td><td>" +
             fixed(percentile(f.attemptsToPass, 0.1), 0) + " / " +
             fixed(percentile(f.attemptsToPass, 0.5), 0) + " / " +
             fixed(percentile(f.attemptsToPass, 0.9), 0) + "</td><td>" + std::to_string(f.lost) +
             "</td><td>" + fixed(ratio(f.seconds, static_cast<double>(f.attempts)), 1) +
             "</td><td>" + fixed(ratio(f.coinsAtEnd, f.reached), 0) + "</td><td>" +
             fixed(ratio(f.nextPrice, f.priced), 0) + "</td></tr>\n";
    }
    return h + "</table>\n";
}

}  // namespace

// One row per account, including those without attempts that byLevel skips. The heading and the
// rows are built apart, so a column added to one must be added at the same place in the other.
void writeBalanceCsv(std::ostream& out, const std::vector<DesignRuns>& designs) {
    out << "design,player,seed,profile,level,attempts,win,game_seconds,kills,coins_earned,"
           "spent_fire_rate,spent_castle_hp,spent_rage";
    // The rows write spentOnItems from first to last, so these headings fit only while that array
    // holds the weapons first and the towers after them, in these numbers.
    for (int id = 1; id <= kUnlockableWeapons; ++id) out << ",spent_weapon" << id;
    for (int id = 1; id <= kUnlockableTowers; ++id) out << ",spent_castle" << id;
    out << ",spent_other,fire_rate_level,castle_hp_level,rage_level,coins_at_end,"
           "next_upgrade_price\n";
    for (const DesignRuns& design : designs) {
        for (std::size_t p = 0; p < design.runs.size(); ++p) {
            const PlayerRun& run = design.runs[p];
            for (const LevelAccount& r : run.levels) {
                out << design.name << ',' << p + 1 << ',' << run.seed << ','
                    << skillProfileName(run.profile) << ',' << r.level << ',' << r.attempts << ','
                    << (r.won ? 1 : 0) << ',' << fixed(r.seconds, 2) << ',' << r.kills << ','
                    << r.earned;
                // The heading fixes the order of the tracks: fire rate, castle hp, rage.
                // trackLevels is written below in the same order.
                for (long long v : r.spentOnTracks) out << ',' << v;
                for (long long v : r.spentOnItems) out << ',' << v;
                out << ',' << r.spentOther;
                for (int v : r.trackLevels) out << ',' << v;
                out << ',' << r.coinsAtEnd << ',' << r.nextUpgradePrice << '\n';
            }
        }
    }
}

// Names the level with the most lost attempts summed over the players given, which is not always
// the level where most runs ended.
std::string wallSummary(const std::vector<PlayerRun>& runs) {
    const auto levels = byLevel(runs);
    int worst = 0;
    long long lost = 0;
    // The comparison is strict and levels come in rising order, so a tie goes to the lowest level:
    // 4 losses on level 3 and 4 on level 7 name level 3.
    for (const auto& [level, f] : levels)
        if (f.lost > lost) {
            worst = level;
            lost = f.lost;
        }
    // No level had more than zero lost attempts. Returning here also keeps levels.at() from being
    // asked for a level that has no entry.
    if (worst == 0) return "no level was lost";
    const LevelFigures& f = levels.at(worst);
    char buf[200];
    // The two totals differ: runs ended there are set against all the players, passes against
    // those who reached the level.
    std::snprintf(buf, sizeof buf,
                  "players stall at level %d: %lld lost attempts there, %d of %zu players ended "
                  "their run on it, %d of the %d who reached it passed it",
                  worst, lost, f.endedHere, runs.size(), f.passed, f.reached);
    return buf;
}

// One line per profile that has players, in the order of the enum's values, as the map sorts them.
std::vector<std::string> reachSummary(const std::vector<PlayerRun>& runs, int levels) {
    std::map<SkillProfile, std::vector<int>> reached;
    for (const PlayerRun& run : runs) reached[run.profile].push_back(reachedLevel(run));
    std::vector<std::string> out;
    for (auto& [profile, highest] : reached) {
        // Sorted for the percentile below. With highest levels 3, 5, 8, 9 the p50 rank is ceil(2)
        // = 2, so the line says that half stop by level 5.
        std::sort(highest.begin(), highest.end());
        std::string line = std::string(skillProfileName(profile)) + ": " +
                           std::to_string(highest.size()) + " players, half stop by level " +
                           fixed(percentile(highest, 0.5), 0);
        // Marks every tenth level below the run's length: 30 levels give 10 and 20, while 10 or
        // fewer give none.
        for (int past = 10; past < levels; past += 10) {
            // Past a level: it was won, so the next one was played.
            const auto n =
                std::count_if(highest.begin(), highest.end(), [&](int r) { return r > past; });
            line += ", " +
                    fixed(100.0 * static_cast<double>(n) / static_cast<double>(highest.size()), 0) +
                    " % get past level " + std::to_string(past);
        }
        out.push_back(line);
    }
    return out;
}

// One row per attempt, where writeBalanceCsv has one per level account. The player number is the
// place in the runs plus one, as there, so rows of the two files can be matched by design, player
// and level.
void writeAttemptsCsv(std::ostream& out, const std::vector<DesignRuns>& designs) {
    out << "design,player,seed,profile,level,attempt,win,game_seconds,kills,enemies_left,"
           "hp_lost_to_walkers,hp_lost_to_brutes,hp_lost_to_boss,castle_fell_at,coins_earned,"
           "coins_spent_before,bought_before\n";
    for (const DesignRuns& design : designs)
        for (std::size_t p = 0; p < design.runs.size(); ++p) {
            const PlayerRun& run = design.runs[p];
            // castle_fell_at repeats the attempt's length when it was lost and is empty when it
            // was won. The three hp columns follow the order of hpLost: walkers, brutes, boss.
            for (const AttemptRow& a : run.attempts)
                out << design.name << ',' << p + 1 << ',' << run.seed << ','
                    << skillProfileName(run.profile) << ',' << a.level << ',' << a.attempt << ','
                    << (a.won ? 1 : 0) << ',' << fixed(a.seconds, 2) << ',' << a.kills << ','
                    << a.enemiesLeft << ',' << fixed(a.hpLost[0], 0) << ',' << fixed(a.hpLost[1], 0)
                    << ',' << fixed(a.hpLost[2], 0) << ','
                    << (a.won ? std::string() : fixed(a.seconds, 2)) << ',' << a.earned << ','
                    << a.spentBefore << ',' << a.boughtBefore << '\n';
        }
}

// Counts, per profile, why the runs ended. Each run falls into exactly one of the four counts, and
// `levels` appears only in the wording, as the number of attempts a run had.
std::vector<std::string> stopSummary(const std::vector<PlayerRun>& runs, int levels) {
    struct Stops {
        int patience = 0, budget = 0, stuck = 0, finishedOnAWin = 0;
        // These hold a value only once `patience` is above 0, which is checked before they are
        // printed.
        int fewest = 0, most = 0;
    };
    std::map<SkillProfile, Stops> by;
    for (const PlayerRun& run : runs) {
        Stops& s = by[run.profile];
        switch (run.stopReason()) {
            case StopReason::Patience:
                // The first such run sets `fewest` outright, since the starting 0 would win every
                // min(). That is why `patience` is raised last. Runs that lost 6, 4 and 9 in a row
                // give 4 to 9.
                s.fewest = s.patience == 0 ? run.lostInARow : std::min(s.fewest, run.lostInARow);
                s.most = std::max(s.most, run.lostInARow);
                ++s.patience;
                break;
            case StopReason::Stuck:
                ++s.stuck;
                break;
            case StopReason::Budget:
                // The run's attempts all played: on a win the player was still passing levels.
                if (run.lostInARow == 0)
                    ++s.finishedOnAWin;
                else
                    ++s.budget;
                break;
        }
    }
    std::vector<std::string> out;
    for (const auto& [profile, s] : by) {
        std::string line = std::string(skillProfileName(profile)) + ": " +
                           std::to_string(s.patience) + " stopped by patience";
        // When all gave up after the same number of losses the range shrinks to that one number.
        if (s.patience > 0)
            line += " (after " + std::to_string(s.fewest) +
                    (s.most > s.fewest ? " to " + std::to_string(s.most) : std::string()) +
                    " lost attempts in a row)";
        line += ", " + std::to_string(s.budget) + " still losing and " +
                std::to_string(s.finishedOnAWin) + " still winning when the run's " +
                std::to_string(levels) + " attempts ran out";
        if (s.stuck > 0) line += ", " + std::to_string(s.stuck) + " stuck";
        out.push_back(line);
    }
    return out;
}

// Gathers the figures first, then lists the plots, then writes the page from top to bottom. Names
// and summary lines pass through xmlEscape on the way in, so characters such as < stay text
// instead of becoming markup.
std::string balanceHtml(const BalanceSettings& settings, const std::vector<DesignRuns>& designs) {
    // Filled in the order of `designs`, because the plots and tables below look up f.designs by
    // the same index. The set merges the levels of all designs and sorts them as numbers; as text,
    // "10" would come before "2".
    Figures f;
    std::set<int> levels;
    for (const DesignRuns& d : designs) {
        f.designs.push_back(byLevel(d.runs));
        for (const auto& [level, figures] : f.designs.back()) levels.insert(level);
    }
    for (int level : levels) f.x.push_back(std::to_string(level));

    std::vector<PlotSeries> spread;
    const std::pair<const char*, double> kPercentiles[] = {
        {"p10", 0.1}, {"p50", 0.5}, {"p90", 0.9}};
    // `i` is also the palette column, so within a design p10, p50 and p90 differ in colour while
    // sharing the design's style.
    for (int i = 0; i < 3; ++i) {
        const double p = kPercentiles[i].second;
        append(spread,
               perDesign(f, designs, kPercentiles[i].first, i, false,
                         [p](const LevelFigures& l) { return percentile(l.attemptsToPass, p); }));
    }
    // Both measures go into one list, so the plot sets the money held against the price on one
    // scale.
    std::vector<PlotSeries> coins =
        perDesign(f, designs, "coins held", 1, false,
                  [](const LevelFigures& l) { return ratio(l.coinsAtEnd, l.reached); });
    append(coins, perDesign(f, designs, "cheapest next upgrade", 2, false,
                            [](const LevelFigures& l) { return ratio(l.nextPrice, l.priced); }));
    // Lost attempts are counted per attempt and ended runs per player, so one player can add many
    // to the first series but at most one to the second.
    std::vector<PlotSeries> stalls =
        perDesign(f, designs, "lost attempts", 2, true,
                  [](const LevelFigures& l) { return static_cast<double>(l.lost); });
    append(stalls, perDesign(f, designs, "runs ended here", 0, true,
                             [](const LevelFigures& l) { return l.endedHere; }));

    // The plots of shares pass 0, 1 and true at the end, while those of attempts, coins, seconds
    // and counts leave these fields to Plot's defaults. f.x is shared by all of them, matching the
    // one value per label that each series carries.
    std::vector<Plot> plots{
        {kBalanceFigures[0], "Funnel: the share of players who reach each level, by profile",
         "level", "players", f.x, funnel(f, designs), 0, 1, true},
        {kBalanceFigures[1], "Win rate by level: players who passed it, of those who reached it",
         "level", "win rate", f.x,
         perDesign(f, designs, "passed", 0, false,
                   [](const LevelFigures& l) { return ratio(l.passed, l.reached); }),
         0, 1, true},
        {kBalanceFigures[2], "Attempts to pass each level (mean, players who passed it)", "level",
         "attempts", f.x,
         perDesign(f, designs, "attempts", 0, true,
                   [](const LevelFigures& l) {
                       return ratio(static_cast<double>(l.attemptsOfPassed), l.passed);
                   })},
        {kBalanceFigures[3],
         "Attempts to pass each level: p10, p50 and p90 of the players who passed it", "level",
         "attempts", f.x, spread},
        {kBalanceFigures[4],
         "Coins held at the end of each level against the next upgrade's price (means)", "level",
         "coins", f.x, coins},
        {kBalanceFigures[5], "Time per level: game seconds per attempt (mean)", "level", "seconds",
         f.x,
         perDesign(f, designs, "seconds", 0, true,
                   [](const LevelFigures& l) {
                       return ratio(l.seconds, static_cast<double>(l.attempts));
                   })},
        {kBalanceFigures[6], "Where players stall: lost attempts, and runs that ended there",
         "level", "count", f.x, stalls},
    };

    // One plot per profile played: its players past each level, a line per design.
    std::set<SkillProfile> profiles;
    // A set, so a profile played on several designs still gets a single plot, in which each design
    // is a line.
    for (const DesignRuns& d : designs)
        for (const PlayerRun& run : d.runs) profiles.insert(run.profile);
    for (SkillProfile profile : profiles) {
        const std::string name(skillProfileName(profile));
        // The profile's name is part of the plot's own name, which keeps these plots distinct from
        // one another.
        plots.push_back(
            {"past-" + name,
             "Which design keeps more " + name + " players: the share past each level, by design",
             "level", name + " players past it", f.x, pastByDesign(f, designs, profile), 0, 1,
             true});
    }

    std::string h =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Chroma Keep balance report</title>\n<style>\n"
        "body{font-family:sans-serif;margin:24px;color:#222;max-width:820px}\n"
        "svg.plot{display:block;margin:18px 0;background:#fafafa;border:1px solid #ddd}\n"
        ".title{font-size:14px;font-weight:bold}.tick{font-size:11px;fill:#444}"
        ".label{font-size:12px;fill:#222}.grid{stroke:#e2e2e2}.axis{stroke:#888}\n"
        "table{border-collapse:collapse;font-size:12px}td,th{border:1px solid #ccc;padding:2px "
        "6px;text-align:right}\n</style>\n</head>\n<body>\n<h1>Chroma Keep balance report</h1>\n";
    char buf[400];
    // The last seed is computed in unsigned arithmetic, so it wraps past the largest value as the
    // seeds in playDesigns do. Seed 1 with 200 players reads "seeds 1 to 200".
    std::snprintf(
        buf, sizeof buf,
        "<p>%d built-in players (seeds %u to %u, skill <b>%s</b>), %d levels each, strategy "
        "<b>%s</b>, on %zu design%s.</p>\n",
        settings.players, settings.seed,
        static_cast<unsigned>(settings.seed + static_cast<unsigned>(settings.players) - 1u),
        xmlEscape(settings.skill).c_str(), settings.levels,
        std::string(strategyName(settings.strategy)).c_str(), designs.size(),
        designs.size() == 1 ? "" : "s, the same players on each");
    h += buf;
    // A size of 1080 x 1920 is passed over in silence; a change in either direction is stated, so
    // reports from different screens can be told apart.
    if (settings.screenWidth != 1080 || settings.screenHeight != 1920)
        h += "<p>Played on a screen of " + std::to_string(settings.screenWidth) + " x " +
             std::to_string(settings.screenHeight) + " pixels.</p>\n";
    // One paragraph per design: the level where players stall, how far each profile gets, and why
    // the runs ended.
    for (const DesignRuns& d : designs) {
        h += "<p><b>" + xmlEscape(d.name) + ": " + xmlEscape(wallSummary(d.runs)) + ".</b>";
        for (const std::string& line : reachSummary(d.runs, settings.levels))
            h += "<br>\n" + xmlEscape(line);
        h += "<br>\nWhy they stop:";
        for (const std::string& line : stopSummary(d.runs, settings.levels))
            h += "<br>\n" + xmlEscape(line);
        h += "</p>\n";
    }
    for (const Plot& p : plots) h += svgPlot(p);
    // The design table reuses the figures gathered at the top, while profileTable has to fold the
    // runs again, since those figures no longer tell the profiles apart.
    for (std::size_t d = 0; d < designs.size(); ++d)
        h += "<h2>By level: " + xmlEscape(designs[d].name) + "</h2>\n" + designTable(f.designs[d]) +
             "<h3>By level and profile: " + xmlEscape(designs[d].name) + "</h3>\n" +
             profileTable(designs[d].runs);
    h += "</body>\n</html>\n";
    return h;
}

}  // namespace app

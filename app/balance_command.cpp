#include "app/balance_command.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "app/balance/balance_parts.h"
#include "app/balance/balance_players.h"
#include "app/balance/balance_report.h"
#include "app/balance/whole_files.h"
#include "app/options.h"
#include "app/player/attempts.h"
#include "app/player/auto_player_strategy.h"
#include "app/player/skill.h"
#include "app/values/values_document.h"

namespace app {

void addBalanceCommand(CLI::App& root, BalanceOptions& b) {
    auto* cmd = root.add_subcommand(
        "balance",
        "N built-in players with the seeds S, S+1, ... play L levels each (attempts, as autoplay "
        "counts them) on each design (--values), each in a game of its own in memory, side by "
        "side on the machine's cores, with a progress bar and the time left on a terminal. "
        "Writes DIR/balance.csv (one row per design, player and level played: the player's "
        "skill profile, attempts, win, game seconds, kills, coins earned, coins spent on each "
        "track and shop item, track levels, coins held at the level's end and the cheapest next "
        "upgrade), DIR/balance-attempts.csv (one row per attempt: its level, number there, result, "
        "game seconds, kills, the enemies left, the castle hit points each enemy kind struck off "
        "and "
        "the second the castle fell, coins earned, and the coins spent and things "
        "bought before it) and DIR/balance.html (plots of the funnel of players who reach each "
        "level by "
        "profile, the win rate, the attempts to pass with their p10/p50/p90, coins held against "
        "the next upgrade's price, the time per level and where players stall, every design "
        "side by side; it opens offline), and prints why each profile's players stopped (their "
        "patience, or the run's budget of attempts). The files change together at the end: a "
        "stopped run leaves the old ones. Player k plays exactly the game `chromakeep autoplay "
        "--seed S+k-1 "
        "--levels L "
        "--strategy NAME --skill K --values FILE` plays (a player whose patience runs out stops "
        "early)");
    cmd->add_option("--players", b.players, "how many players (required unless --merge)")
        ->check(CLI::Range(1, 100000));
    cmd->add_option("--levels", b.levels, "levels each player plays (required unless --merge)")
        ->check(CLI::Range(1, 100000));
    cmd->add_option("--seed", b.seed, "seed of the first player (default 1)");
    cmd->add_option("--strategy", b.strategy, kStrategyHelp)
        ->check(CLI::IsMember({"cheapest", "value", "thrifty"}));
    cmd->add_option("--skill", b.skill, kSkillHelp)->check(CLI::IsMember(skillNames()));
    cmd->add_option("--values", b.values,
                    "play on the scene's values in this JSON file (see `chromakeep values`); "
                    "given twice or more, the same players play every design and each plot "
                    "draws them side by side (a file of {} is the game's own values)");
    cmd->add_option("--out", b.out, "the directory for balance.csv and balance.html")->required();
    cmd->add_option("--threads", b.threads, "players played at once (default: one per core)")
        ->check(CLI::Range(1, 1024));
    cmd->add_option("--screen", b.screen,
                    "the virtual screen every player's game has, WxH (default 1080x1920); a "
                    "person's aim error scales with its height, as the walkers are drawn, so a "
                    "person aims as well on a phone on its side as upright");
    auto* shard = cmd->add_option(
        "--shard", b.shard,
        "K/N: play only the players k with k = K (mod N) and write what they did to "
        "DIR/balance-part.json instead of the report; run the N shards anywhere, then --merge");
    cmd->add_option("--merge", b.merge,
                    "join the balance-part.json of these directories (one per shard, all N of "
                    "them) into DIR/balance.csv and DIR/balance.html, the same bytes one run of "
                    "every player writes; nothing is played")
        ->excludes(shard);
}

namespace {

// The designs the values files name, each by its file's name (its whole path when two files share
// a name); none: the game's own values, named "own".
std::vector<Design> designs(const std::vector<std::string>& files) {
    if (files.empty()) return {{"own", SceneValues{}}};
    std::vector<Design> out;
    for (const std::string& file : files) {
        std::string name = std::filesystem::path(file).stem().string();
        for (const std::string& other : files)
            if (other != file && std::filesystem::path(other).stem().string() == name) name = file;
        for (const Design& d : out)
            if (d.name == name) throw UsageError{"--values " + file + " is given twice"};
        out.push_back({name, loadValuesFile(file)});
    }
    return out;
}

}  // namespace

namespace {

// The printed lines of a report, per design; 1 when a player got stuck.
int printReport(const BalanceSettings& b, const std::vector<DesignRuns>& runs,
                const std::filesystem::path& dir) {
    int stuck = 0;
    for (const DesignRuns& design : runs) {
        for (const PlayerRun& r : design.runs) stuck += r.stuck ? 1 : 0;
        std::printf("%s: %d players x %d levels (%s, %s): %s\n", design.name.c_str(), b.players,
                    b.levels, std::string(strategyName(b.strategy)).c_str(), b.skill.c_str(),
                    wallSummary(design.runs).c_str());
        for (const std::string& line : reachSummary(design.runs, b.levels))
            std::printf("%s:   %s\n", design.name.c_str(), line.c_str());
        for (const std::string& line : stopSummary(design.runs, b.levels))
            std::printf("%s:   why: %s\n", design.name.c_str(), line.c_str());
    }
    std::printf("wrote %s, %s and %s\n", (dir / "balance.csv").string().c_str(),
                (dir / "balance-attempts.csv").string().c_str(),
                (dir / "balance.html").string().c_str());
    return stuck;
}

// The report's three files, switched in together.
void writeReport(WholeFiles& report, const BalanceSettings& plan,
                 const std::vector<DesignRuns>& runs) {
    std::ostringstream csv, attempts;
    writeBalanceCsv(csv, runs);
    writeAttemptsCsv(attempts, runs);
    report.add("balance.csv", csv.str());
    report.add("balance-attempts.csv", attempts.str());
    report.add("balance.html", balanceHtml(plan, runs));
    report.commit();
}

std::filesystem::path madeDirectory(const std::string& out) {
    const std::filesystem::path dir(out);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir))
        throw UsageError{"cannot create " + dir.string() +
                         (ec ? ": " + ec.message() : std::string(": not a directory"))};
    return dir;
}

int tellStuck(int stuck) {
    if (stuck == 0) return 0;
    std::fprintf(stderr, "chromakeep balance: %d players got stuck (no level end for %.0f s)\n",
                 stuck, kAutoplayStuckSeconds);
    return 1;
}

int runMerge(const BalanceOptions& b) {
    if (b.players != 0 || b.levels != 0 || !b.values.empty() || b.screen != "1080x1920")
        throw UsageError{
            "--merge takes the players, levels, designs and screen of its parts; give none"};
    BalancePlan plan;
    const std::vector<DesignRuns> runs = mergeParts(b.merge, plan);
    const std::filesystem::path dir = madeDirectory(b.out);
    WholeFiles report(dir);
    report.probe();
    writeReport(report, plan, runs);
    return tellStuck(printReport(plan, runs, dir));
}

}  // namespace

int runBalance(const BalanceOptions& b) {
    if (!b.merge.empty()) return runMerge(b);
    if (b.players == 0 || b.levels == 0)
        throw UsageError{"balance: --players and --levels are required (unless --merge)"};
    const std::optional<Strategy> strategy = parseStrategy(b.strategy);
    if (!strategy) throw UsageError{"no strategy named \"" + b.strategy + "\""};
    const std::optional<Shard> shard =
        b.shard.empty() ? std::nullopt : std::optional<Shard>(parseShard(b.shard));
    const std::vector<Design> plays = designs(b.values);
    CommonOptions screenOnly;
    screenOnly.screen = b.screen;
    const ck::Vec2 screen = screenOf(screenOnly);
    const std::filesystem::path dir(b.out);
    madeDirectory(b.out);
    // Checked before the run, so a directory that cannot take the files does not cost a run.
    WholeFiles report(dir);
    report.probe();

    const auto wallStart = std::chrono::steady_clock::now();
    BalancePlan plan{{b.players, b.levels, b.seed, *strategy, b.skill, static_cast<int>(screen.x),
                      static_cast<int>(screen.y)},
                     b.threads};
    if (shard) {
        plan.shardIndex = shard->index;
        plan.shardCount = shard->count;
    }
    int threads = 0;
    const std::vector<DesignRuns> runs = playDesigns(plan, plays, threads);

    int stuck = 0;
    if (shard) {
        report.add(kPartFile, partText(plan, runs, *shard));
        report.commit();
        int inShard = 0;
        for (int k = 1; k <= b.players; ++k) inShard += shard->plays(k) ? 1 : 0;
        for (const DesignRuns& design : runs)
            for (std::size_t p = 0; p < design.runs.size(); ++p)
                stuck += shard->plays(static_cast<int>(p) + 1) && design.runs[p].stuck ? 1 : 0;
        std::printf("shard %d/%d: %d of %d players on %zu design(s); wrote %s\n", shard->index,
                    shard->count, inShard, b.players, runs.size(),
                    (dir / kPartFile).string().c_str());
    } else {
        writeReport(report, plan, runs);
        stuck = printReport(plan, runs, dir);
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    int played = 0;
    for (int k = 1; k <= b.players; ++k) played += !shard || shard->plays(k) ? 1 : 0;
    std::fprintf(stderr, "balance: %d players on %d threads in %.1f s of wall time\n",
                 played * static_cast<int>(plays.size()), threads, wall);
    return tellStuck(stuck);
}

}  // namespace app

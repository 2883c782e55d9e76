/*
 * Runs a balance study: runBalance checks the options and loads the values files, makes and probes
 * the output directory, has playDesigns play the games, then writes the results through one
 * WholeFiles object and sums them up on stdout. When merge directories are given, runMerge takes
 * over and joins finished parts instead of playing. A sharded run writes just its part file, for
 * such a merge. Both paths return 1 when a player got stuck, after the files are in place.
 */
#include "app/balance_command.h"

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
#include "app/startup.h"
#include "app/values/values_document.h"

namespace app {

namespace {

// The designs the values files name, each by its file's name (its whole path when two files share
// a name); none: the game's own values, named "own".
std::vector<Design> designs(const std::vector<std::string>& files) {
    if (files.empty()) return {{"own", SceneValues{}}};
    std::vector<Design> out;
    for (const std::string& file : files) {
        std::string name = std::filesystem::path(file).stem().string();
        // a/hard.json and b/hard.json share the stem "hard", so each takes its whole path as its
        // name. The same path given twice passes this loop with equal names, and the next loop
        // refuses the second before it is loaded.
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
    // The first add makes the version folder and holds stops back, so both CSV texts are finished
    // in memory before it.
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
    // create_directories gives no error for a directory that is already there. is_directory is
    // asked as well, and the message has a text of its own for the case without an error code.
    if (ec || !std::filesystem::is_directory(dir))
        throw UsageError{"cannot create " + dir.string() +
                         (ec ? ": " + ec.message() : std::string(": not a directory"))};
    return dir;
}

// The result is passed on by runBalance, so a caller can tell a run with stuck players though its
// report is complete.
int tellStuck(int stuck) {
    if (stuck == 0) return 0;
    std::fprintf(stderr, "chromakeep balance: %d players got stuck (no level end for %.0f s)\n",
                 stuck, kAutoplayStuckSeconds);
    return 1;
}

int runMerge(const BalanceOptions& b) {
    // 0 and the default screen text count as not given, so the literal here must match
    // BalanceOptions::screen.
    if (b.players != 0 || b.levels != 0 || !b.values.empty() || b.screen != "1080x1920")
        throw UsageError{
            "--merge takes the players, levels, designs and screen of its parts; give none"};
    BalancePlan plan;
    // The settings come back in `plan`, for the report and the printed lines. The parts are joined
    // before the output directory is made, so a failed join creates no directory.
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
    // The player, shard, values files and screen are worked out before the directory is made, so a
    // usage error in them leaves the disk as it was.
    const Strategy strategy = checkPlayer(b.player, b.seed).strategy;
    const std::optional<Shard> shard =
        b.shard.empty() ? std::nullopt : std::optional<Shard>(parseShard(b.shard));
    const std::vector<Design> plays = designs(b.values);
    const ck::Vec2 screen = checkScreen(b.screen);
    const std::filesystem::path dir(b.out);
    madeDirectory(b.out);
    // Checked before the run, so a directory that cannot take the files does not cost a run.
    WholeFiles report(dir);
    report.probe();

    const auto wallStart = std::chrono::steady_clock::now();
    BalancePlan plan{{b.players, b.levels, b.seed, strategy, b.player.skill,
                      static_cast<int>(screen.x), static_cast<int>(screen.y)},
                     b.threads};
    if (shard) {
        plan.shardIndex = shard->index;
        plan.shardCount = shard->count;
    }
    // Filled by playDesigns for the closing line; b.threads cannot be printed there, as it may be
    // 0 for one per hardware thread.
    int threads = 0;
    const std::vector<DesignRuns> runs = playDesigns(plan, plays, threads);

    int stuck = 0;
    if (shard) {
        report.add(kPartFile, partText(plan, runs, *shard));
        report.commit();
        int inShard = 0;
        for (int k = 1; k <= b.players; ++k) inShard += shard->plays(k) ? 1 : 0;
        // Players count from 1 and slots from 0, hence p + 1. Slots of other shards' players are
        // not counted.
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
    // `!shard` comes first because an empty optional must not be dereferenced. Of 10 players,
    // shard 1/3 plays 1, 4, 7 and 10; with two designs the line below says 8 players.
    for (int k = 1; k <= b.players; ++k) played += !shard || shard->plays(k) ? 1 : 0;
    std::fprintf(stderr, "balance: %d players on %d threads in %.1f s of wall time\n",
                 played * static_cast<int>(plays.size()), threads, wall);
    return tellStuck(stuck);
}

}  // namespace app

#include "app/balance_command.h"

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <thread>
#include <vector>

#include "app/player/auto_player_strategy.h"
#include "app/player/skill.h"
#include "app/balance/balance_report.h"
#include "app/balance/balance_run.h"
#include "app/balance/whole_files.h"
#include "app/options.h"

namespace app {

namespace {

void showProgress(long long done, long long total, int playersDone, int players, double seconds) {
    constexpr int kWidth = 30;
    const int filled =
        total > 0 ? static_cast<int>(std::min(done, total) * kWidth / total) : kWidth;
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %lld/%lld levels, %d/%d players done (%.0f s)\033[K", bar, done,
                 total, playersDone, players, seconds);
    std::fflush(stderr);
}

}  // namespace

void addBalanceCommand(CLI::App& root, BalanceOptions& b) {
    auto* cmd = root.add_subcommand(
        "balance",
        "N built-in players with the seeds S, S+1, ... play L levels each (attempts, as autoplay "
        "counts them), each in a game of its own in memory, side by side on the machine's cores, "
        "with a progress bar on a terminal. Writes DIR/balance.csv (one row per player and level "
        "played: attempts, win, game seconds, kills, coins earned, coins spent on each track and "
        "shop item, track levels, coins held at the level's end and the cheapest next upgrade) "
        "and DIR/balance.html (plots of the win rate, the attempts to pass, coins held against "
        "the next upgrade's price, the time per level and where players stall; it opens "
        "offline). Player k plays exactly the game `chromakeep autoplay --seed S+k-1 --levels L "
        "--strategy NAME --skill K` plays (a player whose patience runs out stops early)");
    cmd->add_option("--players", b.players, "how many players")
        ->required()
        ->check(CLI::Range(1, 100000));
    cmd->add_option("--levels", b.levels, "levels each player plays")
        ->required()
        ->check(CLI::Range(1, 100000));
    cmd->add_option("--seed", b.seed, "seed of the first player (default 1)");
    cmd->add_option("--strategy", b.strategy, kStrategyHelp)
        ->check(CLI::IsMember({"cheapest", "value", "thrifty"}));
    cmd->add_option("--skill", b.skill, kSkillHelp)->check(CLI::IsMember(skillNames()));
    cmd->add_option("--out", b.out, "the directory for balance.csv and balance.html")->required();
    cmd->add_option("--threads", b.threads, "players played at once (default: one per core)")
        ->check(CLI::Range(1, 1024));
}

int runBalance(const BalanceOptions& b) {
    const std::optional<Strategy> strategy = parseStrategy(b.strategy);
    if (!strategy) throw UsageError{"no strategy named \"" + b.strategy + "\""};
    const std::filesystem::path dir(b.out);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir))
        throw UsageError{"cannot create " + dir.string() +
                         (ec ? ": " + ec.message() : std::string(": not a directory"))};
    // Checked before the run, so a directory that cannot take the files does not cost a run.
    WholeFiles report(dir);
    report.probe();

    const auto wallStart = std::chrono::steady_clock::now();
    std::vector<PlayerRun> runs(static_cast<std::size_t>(b.players));
    std::atomic<int> next{0}, playersDone{0};
    std::atomic<long long> levelsDone{0};
    auto work = [&] {
        for (int i; (i = next.fetch_add(1)) < b.players;) {
            // Seeds wrap around past the largest, like the --seed option's own range.
            const auto seed = static_cast<std::uint32_t>(b.seed + static_cast<std::uint32_t>(i));
            runs[static_cast<std::size_t>(i)] =
                playBalancePlayer(seed, b.levels, *strategy, b.skill, levelsDone);
            playersDone.fetch_add(1);
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const int threads = std::min(b.players, b.threads > 0 ? b.threads : static_cast<int>(cores));
    std::vector<std::jthread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const long long total = static_cast<long long>(b.players) * b.levels;
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    };
    while (playersDone.load() < b.players) {
        if (terminal)
            showProgress(levelsDone.load(), total, playersDone.load(), b.players, elapsed());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    pool.clear();
    if (terminal) std::fputs("\r\033[K", stderr);

    std::ostringstream csv;
    writeBalanceCsv(csv, runs);
    report.add("balance.csv", csv.str());
    BalanceSettings settings{b.players, b.levels, b.seed, *strategy};
    report.add("balance.html", balanceHtml(settings, runs));
    report.commit();

    int stuck = 0;
    for (const PlayerRun& r : runs) stuck += r.stuck ? 1 : 0;
    std::printf("%d players x %d levels (%s, %s): %s\n", b.players, b.levels,
                std::string(strategyName(*strategy)).c_str(), b.skill.c_str(),
                wallSummary(runs).c_str());
    std::printf("wrote %s and %s\n", (dir / "balance.csv").string().c_str(),
                (dir / "balance.html").string().c_str());
    std::fprintf(stderr, "balance: %d players on %d threads in %.1f s of wall time\n", b.players,
                 threads, elapsed());
    if (stuck > 0) {
        std::fprintf(stderr, "chromakeep balance: %d players got stuck (no level end for 600 s)\n",
                     stuck);
        return 1;
    }
    return 0;
}

}  // namespace app

/*
 * Plays each chosen player on each design as one game, with a pool of threads drawing game numbers
 * from a shared atomic counter. Every game writes to a slot of its own, and the slots are sized
 * before the first thread starts, so the runs need no lock and come out in seed order whichever
 * thread played them. Meanwhile the calling thread waits for the count of finished games,
 * redrawing the progress line from the shared counters when stderr is a terminal.
 */
#include "app/balance/balance_players.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/balance/balance_run.h"

namespace app {

namespace {

// "about 3 min left", once enough is done for the rate to mean something.
std::string timeLeft(long long done, long long total, double seconds) {
    // This also keeps the division below from a zero count. After it, 200 of 1000 levels in 60 s
    // leave 60 * 800 / 200 = 240 s, shown as "about 4 min left".
    if (done <= 0 || seconds < 2) return "";
    const double left = seconds * static_cast<double>(total - done) / static_cast<double>(done);
    char buf[48];
    if (left < 90)
        std::snprintf(buf, sizeof buf, ", about %.0f s left", left);
    else if (left < 90 * 60)
        std::snprintf(buf, sizeof buf, ", about %.0f min left", left / 60);
    else
        std::snprintf(buf, sizeof buf, ", about %.1f h left", left / 3600);
    return buf;
}

void showProgress(long long done, long long total, int playersDone, int players, double seconds) {
    constexpr int kWidth = 30;
    const int filled =
        total > 0 ? static_cast<int>(std::min(done, total) * kWidth / total) : kWidth;
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %lld/%lld levels, %d/%d players done (%.0f s%s)\033[K", bar, done,
                 total, playersDone, players, seconds, timeLeft(done, total, seconds).c_str());
    std::fflush(stderr);
}

}  // namespace

std::vector<DesignRuns> playDesigns(const BalancePlan& plan, const std::vector<Design>& designs,
                                    int& threadsUsed) {
    const auto wallStart = std::chrono::steady_clock::now();
    std::vector<DesignRuns> out(designs.size());
    for (std::size_t d = 0; d < designs.size(); ++d) {
        out[d].name = designs[d].name;
        out[d].runs.resize(static_cast<std::size_t>(plan.players));
    }
    // The players this run plays (every one, or a shard's).
    std::vector<int> players;
    // At least 1, so the remainders below never divide by zero. For shard 3 of 3 both sides are 0
    // for players 3, 6 and so on, kept here as indices 2, 5.
    const int count = std::max(plan.shardCount, 1);
    for (int k = 1; k <= plan.players; ++k)
        if (k % count == plan.shardIndex % count) players.push_back(k - 1);
    const int games = static_cast<int>(players.size() * designs.size());
    std::atomic<int> next{0}, gamesDone{0};
    std::atomic<long long> levelsDone{0};
    auto work = [&] {
        // fetch_add hands each number out once. Each thread draws one number past the end and
        // stops on it.
        for (int i; (i = next.fetch_add(1)) < games;) {
            // Player by player, each on every design in turn, so the designs fill alike.
            const auto d = static_cast<std::size_t>(i) % designs.size();
            // With two designs, games 0 and 1 are the first listed player on each design, and
            // games 2 and 3 the second.
            const int p = players[static_cast<std::size_t>(i) / designs.size()];
            // Seeds wrap around past the largest, like the --seed option's own range.
            const auto seed = static_cast<std::uint32_t>(plan.seed + static_cast<std::uint32_t>(p));
            out[d].runs[static_cast<std::size_t>(p)] = playBalancePlayer(
                seed, plan.levels, plan.strategy, plan.skill, designs[d].values, levelsDone,
                {static_cast<float>(plan.screenWidth), static_cast<float>(plan.screenHeight)});
            gamesDone.fetch_add(1);
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // No more threads than games, but still one when there are no games; it finds nothing to do
    // and ends.
    threadsUsed =
        std::max(1, std::min(games, plan.threads > 0 ? plan.threads : static_cast<int>(cores)));
    std::vector<std::jthread> pool;
    for (int t = 0; t < threadsUsed; ++t) pool.emplace_back(work);
    const bool terminal = isatty(STDERR_FILENO) == 1;
    const long long total = static_cast<long long>(games) * plan.levels;
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    };
    while (gamesDone.load() < games) {
        if (terminal) showProgress(levelsDone.load(), total, gamesDone.load(), games, elapsed());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Destroying the jthreads joins them. The workers use this function's locals by reference, so
    // they must have ended before it returns.
    pool.clear();
    if (terminal) std::fputs("\r\033[K", stderr);
    return out;
}

}  // namespace app

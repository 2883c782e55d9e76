// What a balance player costs against the same game in autoplay: the executable run as a player
// would run it, `chromakeep autoplay --levels L --seed 1` beside `chromakeep balance --players 1
// --levels L --seed 1` (the same game, by the balance tool's own account), each the best of a few
// runs, in processor time (user + system, every thread of the child). The figure is the ratio
// balance / autoplay: 1.0 means a balance player costs what autoplay does.
//
//   BM_BalanceAgainstAutoplay/L   counters "autoplay cpu s", "balance cpu s", "balance/autoplay"
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

// The processor time of one run of chromakeep with `args`, its output thrown away; negative when
// it did not run or failed.
double cpuSeconds(const std::vector<std::string>& args) {
    std::vector<std::string> argv{CK_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = bench::spawnChild(argv, bench::Stream::Inherit, bench::Stream::Discard,
                                        bench::Stream::Discard)
                          .pid;
    if (pid < 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void BM_BalanceAgainstAutoplay(benchmark::State& state) {
    const std::string levels = std::to_string(state.range(0));
    const std::filesystem::path out =
        std::filesystem::temp_directory_path() / ("ck-balance-bench-" + std::to_string(getpid()));
    double autoplay = 1e30, balance = 1e30;
    for (auto _ : state) {
        // Taken in turns, so a change in the machine's load falls on both alike.
        for (int round = 0; round < 5; ++round) {
            const double a = cpuSeconds({"autoplay", "--levels", levels, "--seed", "1"});
            const double b = cpuSeconds({"balance", "--players", "1", "--levels", levels, "--seed",
                                         "1", "--out", out.string()});
            if (a < 0 || b < 0) {
                state.SkipWithError("chromakeep did not run");
                break;
            }
            autoplay = std::min(autoplay, a);
            balance = std::min(balance, b);
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(out, ec);
    state.counters["autoplay cpu s"] = autoplay;
    state.counters["balance cpu s"] = balance;
    state.counters["balance/autoplay"] = autoplay > 0 ? balance / autoplay : 0;
}
BENCHMARK(BM_BalanceAgainstAutoplay)->Arg(40)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

// Memory over a long run: `chromakeep autoplay --levels N` as a player would run it, its resident
// memory (VmRSS) read from /proc when it prints the line of level 1,000, 2,000, 5,000, 10,000,
// 15,000 and 20,000 (as far as N goes). The figure is the growth from level 1,000, the floor
// measured in the same run, to each later mark: a run whose memory is bounded stays within a
// fraction of a megabyte of it however long it plays.
//
//   BM_SoakMemory/N   counters: "MB L1000" (the floor), "+MB L<n>" (growth since the floor at
//                     each later mark) and "B/level" (growth from the floor to the last mark, per
//                     level). One iteration; 20,000 levels take about twenty minutes.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

long residentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void BM_SoakMemory(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    const std::vector<int> marks{1000, 2000, 5000, 10000, 15000, 20000};
    for (auto _ : state) {
        const bench::Child child = bench::spawnChild(
            {CK_EXE, "autoplay", "--levels", std::to_string(levels), "--in-memory"},
            bench::Stream::Inherit, bench::Stream::Pipe, bench::Stream::Inherit);
        if (child.pid < 0) {
            state.SkipWithError("cannot start chromakeep");
            return;
        }
        std::FILE* lines = fdopen(child.output, "r");
        long floorKb = 0, lastKb = 0;
        int lastMark = 0, seen = 0;
        std::size_t next = 0;
        char buf[256];
        while (std::fgets(buf, sizeof buf, lines)) {
            if (std::string(buf).rfind("level ", 0) != 0) continue;
            ++seen;
            if (next < marks.size() && seen == marks[next]) {
                const long kb = residentKb(child.pid);
                if (next == 0) {
                    floorKb = kb;
                    state.counters["MB L1000"] = kb / 1024.0;
                } else {
                    state.counters["+MB L" + std::to_string(seen)] = (kb - floorKb) / 1024.0;
                }
                lastKb = kb;
                lastMark = seen;
                ++next;
            }
        }
        std::fclose(lines);
        int status = 0;
        waitpid(child.pid, &status, 0);
        if (lastMark > marks[0])
            state.counters["B/level"] =
                static_cast<double>(lastKb - floorKb) * 1024.0 / (lastMark - marks[0]);
    }
}
BENCHMARK(BM_SoakMemory)->Arg(20000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

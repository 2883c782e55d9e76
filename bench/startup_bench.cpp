// How long `chromakeep script` takes to answer its first line: the program starts, builds the
// whole game scene, reads one command from its standard input and writes the reply. Timed on the
// wall clock from the start of the process to the reply's newline, the way a driving program sees
// it. The chromakeep program is looked for beside this one (both are built into the same folder).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "child_process.h"

namespace {

std::string chromakeepPath() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "chromakeep").string();
}

// One run: seconds until the first reply line, or a negative number when the program could not
// be started or said nothing.
double firstLineSeconds(const std::string& program) {
    const auto start = std::chrono::steady_clock::now();
    const bench::Child child =
        bench::spawnChild({program, "script", "--in-memory", "-"}, bench::Stream::Pipe,
                          bench::Stream::Pipe, bench::Stream::Discard);
    if (child.pid < 0) return -1;
    double seconds = -1;
    const char command[] = "{\"do\":\"state\"}\n";
    if (write(child.input, command, sizeof command - 1) ==
        static_cast<ssize_t>(sizeof command - 1)) {
        char c = 0;
        while (read(child.output, &c, 1) == 1)
            if (c == '\n') {
                seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                break;
            }
    }
    close(child.input);  // end of input: the program finishes
    close(child.output);
    waitpid(child.pid, nullptr, 0);
    return seconds;
}

void BM_ScriptFirstLine(benchmark::State& state) {
    const std::string program = chromakeepPath();
    for (auto _ : state) {
        const double s = firstLineSeconds(program);
        if (s < 0) {
            state.SkipWithError(("no reply from " + program).c_str());
            return;
        }
        state.SetIterationTime(s);
    }
}

BENCHMARK(BM_ScriptFirstLine)
    ->UseManualTime()
    ->Iterations(20)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// How long `chromakeep script` takes to answer its first line: the program starts, builds the
// whole game scene, reads one command from its standard input and writes the reply. Timed on the
// wall clock from the start of the process to the reply's newline, the way a driving program sees
// it. The chromakeep program is looked for beside this one (both are built into the same folder).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

extern char** environ;

namespace {

std::string chromakeepPath() {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "chromakeep").string();
}

// One run: seconds until the first reply line, or a negative number when the program could not
// be started or said nothing.
double firstLineSeconds(const std::string& program) {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0) return -1;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string a0 = program, a1 = "script", a2 = "--in-memory", a3 = "-";
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    double seconds = -1;
    if (spawned == 0) {
        const char command[] = "{\"do\":\"state\"}\n";
        if (write(in[1], command, sizeof command - 1) == static_cast<ssize_t>(sizeof command - 1)) {
            char c = 0;
            while (read(out[0], &c, 1) == 1)
                if (c == '\n') {
                    seconds =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                            .count();
                    break;
                }
        }
    }
    close(in[1]);  // end of input: the program finishes
    close(out[0]);
    if (spawned == 0) waitpid(pid, nullptr, 0);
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

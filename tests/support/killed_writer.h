// Kill tests: a writer runs in a forked child and reports each step through a pipe once the step
// has returned; the parent kills it with SIGKILL somewhere in its stream and collects every
// report, so it knows which steps the writer was told had finished.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>

namespace ck::test {

struct KilledWriter {
    std::uint32_t reported = 0;  // the last step the writer reported before it died
    bool killed = false;         // false when the writer ended by itself (then see `status`)
    int status = 0;
};

// `writer(report)` runs in the child and calls report(n) after step n; it ends the child with
// _exit on its own errors. The child is killed once at least `killAfter` steps were reported
// (or when no report came for a minute: a hang guard, not a timing check).
template <class Writer>
KilledWriter runAndKill(std::uint32_t killAfter, Writer writer) {
    KilledWriter out;
    int fds[2];
    if (pipe(fds) != 0) return out;
    const pid_t pid = fork();
    if (pid < 0) return out;
    if (pid == 0) {
        close(fds[0]);
        writer([&](std::uint32_t n) {
            if (write(fds[1], &n, sizeof n) != sizeof n) _exit(5);
        });
        _exit(0);
    }
    close(fds[1]);
    auto readReport = [&](int timeoutMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        std::uint32_t n;
        if (read(fds[0], &n, sizeof n) != sizeof n) return false;
        out.reported = n;
        return true;
    };
    while (out.reported < killAfter && readReport(60'000)) {
    }
    kill(pid, SIGKILL);
    waitpid(pid, &out.status, 0);
    while (readReport(0)) {
    }
    close(fds[0]);
    out.killed = WIFSIGNALED(out.status) && WTERMSIG(out.status) == SIGKILL;
    return out;
}

}  // namespace ck::test

// Child processes for the end-to-end tests: posix_spawn with three pipes, fed and drained with
// poll so a child that writes a lot never blocks on a full pipe while we are still writing.
#include "run_chromakeep.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Runs CK_EXE as a child and hands its output, exit code and peak memory to the tests. A one-shot
// run goes from runScript or run through runBehind to spawn, collects both output streams until
// they close, then reaps the child with waitFor. Conversation uses the same spawn and waitFor but
// keeps the pipes open, so a test can send a line and wait for its reply. In both, the child's
// pipes are closed or drained before the wait, since a child blocked on a pipe would never exit.
extern char** environ;

namespace e2e {

namespace {

// A final newline adds no empty line: "a\nb" and "a\nb\n" both give two entries, and empty text
// gives none.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The default data directory of every child that is not given one, the same for the whole test
// process: a test never reads or writes the saved game of the user running it, and tests run side
// by side never share one (nor its lock).
std::string testDataHome() {
    // Made on the first call and kept until the process exits, so children started one after
    // another in a test process see the same directory.
    static const TempDir home;
    return home.str();
}

// A change without a value unsets the variable: the inherited entry is skipped because its name is
// in the map, and nothing is added in its place.
std::vector<std::string> childEnvironment(const EnvChanges& changes) {
    std::vector<std::string> env;
    const bool ownDataHome = changes.count("XDG_DATA_HOME") == 0 && changes.count("HOME") == 0;
    if (ownDataHome) env.push_back("XDG_DATA_HOME=" + testDataHome());
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        // Drops the inherited entry, as the environment would otherwise hold the name twice.
        if (ownDataHome && name == "XDG_DATA_HOME") continue;
        if (changes.count(name) == 0) env.push_back(entry);
    }
    for (const auto& [name, value] : changes)
        if (value) env.push_back(name + "=" + *value);
    return env;
}

struct Pipe {
    int fd[2] = {-1, -1};
    Pipe() {
        // Close-on-exec keeps the child from inheriting the parent's ends. If it held the write
        // end of its own stdin, it would never see end of input there. The copies dup2 makes on 0,
        // 1 and 2 do not carry the flag.
        if (pipe2(fd, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    }
};

// Spawns CK_EXE, behind `launcher` when it is not empty (a program and its arguments that then
// run CK_EXE); the parent's ends are returned through the pointers (-1 for none).
pid_t spawn(const std::vector<std::string>& launcher, const std::vector<std::string>& args,
            const EnvChanges& changes, int* in, int* out, int* err) {
    Pipe pin, pout, perr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pin.fd[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pout.fd[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, perr.fd[1], STDERR_FILENO);

    std::vector<std::string> argStore = launcher;
    argStore.push_back(CK_EXE);
    argStore.insert(argStore.end(), args.begin(), args.end());
    const std::string program = argStore.front();
    std::vector<char*> argv;
    // Pointers are taken only once argStore is complete, because growing the vector could move the
    // strings. It must also outlive the posix_spawn call.
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore = childEnvironment(changes);
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn does no PATH search, so the program must be given as a path. It returns the
    // error number itself instead of setting errno.
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copies of the child's ends: while it held a write end of stdout or
    // stderr, reading them would never reach end of file.
    close(pin.fd[0]);
    close(pout.fd[1]);
    close(perr.fd[1]);
    if (rc != 0) {
        close(pin.fd[1]);
        close(pout.fd[0]);
        close(perr.fd[0]);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
    }
    *in = pin.fd[1];
    *out = pout.fd[0];
    *err = perr.fd[0];
    return pid;
}

// Reaps the child and returns its exit code, or -1 when a signal ended it. The peak memory is in
// kilobytes, as Linux reports it.
int waitFor(pid_t pid, long* peakRssKb = nullptr) {
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    if (peakRssKb) *peakRssKb = usage.ru_maxrss;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::vector<std::string> RunResult::outLines() const {
    return splitLines(out);
}
std::vector<std::string> RunResult::errLines() const {
    return splitLines(err);
}

RunResult run(const std::vector<std::string>& args, const std::string& input,
              const EnvChanges& env) {
    return runBehind({}, args, input, env);
}

RunResult runBehind(const std::vector<std::string>& launcher, const std::vector<std::string>& args,
                    const std::string& input, const EnvChanges& env) {
    // A child that dies early must not take the test down with a SIGPIPE on our write.
    signal(SIGPIPE, SIG_IGN);
    int in = -1, out = -1, err = -1;
    pid_t pid = spawn(launcher, args, env, &in, &out, &err);
    RunResult r;
    std::size_t written = 0;
    // With nothing to send, stdin is closed at once, so a child that reads it gets end of file
    // instead of waiting.
    if (input.empty()) {
        close(in);
        in = -1;
    }
    char buf[65536];
    // The loop ends when both output streams reach end of file, not when the input is used up.
    while (out >= 0 || err >= 0) {
        pollfd fds[3];
        int n = 0;
        if (in >= 0) fds[n++] = {in, POLLOUT, 0};
        if (out >= 0) fds[n++] = {out, POLLIN, 0};
        if (err >= 0) fds[n++] = {err, POLLIN, 0};
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            // Any event counts, not just POLLIN: a closed pipe may report only POLLHUP, and the
            // read that follows then returns 0 and retires the descriptor.
            if (!fds[i].revents) continue;
            if (fds[i].fd == in) {
                ssize_t w = write(in, input.data() + written, input.size() - written);
                if (w > 0) written += static_cast<std::size_t>(w);
                // A failed write means the child no longer reads. The rest of the input is
                // dropped, but its output is still collected.
                if (w < 0 || written == input.size()) {
                    close(in);
                    in = -1;
                }
                continue;
            }
            ssize_t got = read(fds[i].fd, buf, sizeof buf);
            if (got > 0) {
                (fds[i].fd == out ? r.out : r.err).append(buf, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                (fds[i].fd == out ? out : err) = -1;
            }
        }
    }
    // Still open if the child closed both outputs before taking all its input. It must be closed
    // before the wait, or a child reading to end of file would hang.
    if (in >= 0) close(in);
    r.exitCode = waitFor(pid, &r.peakRssKb);
    return r;
}

// Sends one command per line, as dump() without an indent writes no line breaks. The exit code is
// not checked here; a caller that cares passes raw and looks at it.
std::vector<nlohmann::json> runScript(const std::vector<nlohmann::json>& commands,
                                      std::vector<std::string> extraArgs, RunResult* raw) {
    std::string input;
    for (const auto& c : commands) input += c.dump() + "\n";
    std::vector<std::string> args{"script", "-"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    RunResult r = run(args, input);
    std::vector<nlohmann::json> replies;
    for (const std::string& line : r.outLines()) {
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        // A line that does not parse fails the test but is still added, so reply indexes keep
        // matching output lines.
        if (j.is_discarded()) ADD_FAILURE() << "reply is not JSON: " << line;
        replies.push_back(std::move(j));
    }
    if (raw) *raw = std::move(r);
    return replies;
}

Conversation::Conversation(const std::vector<std::string>& args,
                           const std::vector<std::string>& launcher) {
    // The setting is process-wide. With it, a write to a child that has gone returns an error,
    // which ask and send report to the caller.
    signal(SIGPIPE, SIG_IGN);
    int err = -1;
    pid_ = spawn(launcher, args, {}, &in_, &out_, &err);
    // The conversation does not read the child's errors; let them go to nowhere.
    close(err);
}

Conversation::~Conversation() {
    if (pid_ > 0) {
        // Killed first, because finish() waits for the child's output to end and a child still
        // busy could delay that without limit. After an explicit finish(), pid_ is -1 and nothing
        // happens here.
        kill(pid_, SIGKILL);
        finish();
    }
}

// Returns the next unread line, whatever caused it. After a timeout, a late reply stays in the
// stream and would be taken for the answer to the next question.
std::optional<std::string> Conversation::ask(const std::string& line, double timeoutSeconds) {
    std::string text = line + "\n";
    if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        return std::nullopt;
    return readLine(timeoutSeconds);
}

std::optional<std::string> Conversation::readLine(double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    char buf[4096];
    for (;;) {
        // The buffer is searched before the clock is checked, so a line already received is
        // returned even with a timeout of 0. Text after the newline stays for the next call.
        if (auto nl = buffered_.find('\n'); nl != std::string::npos) {
            std::string reply = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return reply;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) return std::nullopt;
        pollfd fd{out_, POLLIN, 0};
        if (poll(&fd, 1, static_cast<int>(left)) <= 0) continue;
        ssize_t got = read(out_, buf, sizeof buf);
        // End of file or a read error gives no line; an unfinished last line is left in buffered_.
        if (got <= 0) return std::nullopt;
        buffered_.append(buf, static_cast<std::size_t>(got));
    }
}

// Adds no newline, unlike ask, so a test can send part of a line or several at once. Short writes
// are continued until all is sent.
bool Conversation::send(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t w = write(in_, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        done += static_cast<std::size_t>(w);
    }
    return true;
}

int Conversation::finish() {
    // A second call finds no child and returns -1, the same value as for a child ended by a
    // signal.
    if (pid_ <= 0) return -1;
    if (in_ >= 0) close(in_);
    in_ = -1;
    // Drain what is left so the child is never stuck writing to us.
    char buf[4096];
    while (read(out_, buf, sizeof buf) > 0) {
    }
    close(out_);
    out_ = -1;
    int code = waitFor(pid_);
    pid_ = -1;
    return code;
}

TempDir::TempDir() {
    // The directory is made by the member dir_ before this body runs; an empty path means that
    // failed.
    if (dir_.path.empty()) throw std::runtime_error("mkdtemp failed");
}

// Looks only at the variables, without connecting; one set to an empty string counts as unset.
bool haveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// A file that cannot be opened gives an empty list, not an error, so callers should check the size
// before using front() or back().
std::vector<std::string> readLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Empty unless the tests run as root, and spawn then starts CK_EXE directly. As root, the prefix
// switches user and group and drops supplementary groups first.
std::vector<std::string> unprivilegedLauncher() {
    if (geteuid() != 0) return {};
    return {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
}

// Unset, empty and "0" mean no; any other value, even "no", means yes.
bool quick() {
    const char* v = std::getenv("CK_E2E_QUICK");
    return v && *v && std::string(v) != "0";
}

}  // namespace e2e

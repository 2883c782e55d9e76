// Runs the chromakeep executable (CK_EXE) as a child process for the end-to-end tests: its
// arguments, standard input, environment changes, and what it wrote and returned.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/temp_dir.h"

namespace e2e {

struct RunResult {
    int exitCode = -1;  // -1 when the child did not exit normally (a signal)
    std::string out;
    std::string err;
    // The most memory the child process had resident at once, in KiB.
    long peakRssKb = 0;
    std::vector<std::string> outLines() const;
    std::vector<std::string> errLines() const;
};

// Environment changes for the child: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// Runs chromakeep with `args`, writes `input` to its standard input and closes it, and waits.
RunResult run(const std::vector<std::string>& args, const std::string& input = {},
              const EnvChanges& env = {});
// The same, with chromakeep started by `launcher` (a program and its arguments), say setpriv.
RunResult runBehind(const std::vector<std::string>& launcher, const std::vector<std::string>& args,
                    const std::string& input = {}, const EnvChanges& env = {});

// True when there is a display to open a window on (X or Wayland).
bool haveDisplay();

// The lines of a text file (none when it cannot be read).
std::vector<std::string> readLines(const std::filesystem::path& file);

// A launcher that runs chromakeep as a user without the right to override file permissions:
// setpriv to nobody when the tests run as root, nothing otherwise.
std::vector<std::string> unprivilegedLauncher();

// Runs a script given as JSON commands (one per line) and returns the parsed reply lines.
// Fails the calling test (through ADD_FAILURE) on a reply that is not JSON.
std::vector<nlohmann::json> runScript(const std::vector<nlohmann::json>& commands,
                                      std::vector<std::string> extraArgs = {},
                                      RunResult* raw = nullptr);

// A child whose standard input and output stay open, for a conversation line by line.
class Conversation {
public:
    // `launcher`: as for runBehind.
    explicit Conversation(const std::vector<std::string>& args,
                          const std::vector<std::string>& launcher = {});
    ~Conversation();
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;

    // Sends one line and waits up to `timeoutSeconds` for one reply line; nullopt on timeout or
    // end of output.
    std::optional<std::string> ask(const std::string& line, double timeoutSeconds = 60);
    // Waits up to `timeoutSeconds` for the child's next output line; nullopt on timeout or end.
    std::optional<std::string> readLine(double timeoutSeconds = 60);
    // Sends text without waiting for any reply; false when the child no longer reads.
    bool send(const std::string& text);
    // Closes the child's input and returns its exit code.
    int finish();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffered_;
};

// A fresh directory under the system's temporary directory, removed with the object; throws
// when it cannot be made.
class TempDir {
public:
    TempDir();
    const std::filesystem::path& path() const { return dir_.path; }
    std::string str() const { return dir_.path.string(); }

private:
    ck::test::TempDir dir_{"ck-e2e"};
};

// Whether the suite should keep its long runs short (the sanitizer build sets CK_E2E_QUICK).
bool quick();

}  // namespace e2e

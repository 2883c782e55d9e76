// Starting a program from a bench (the benches that watch the game's own executable run): one
// posix_spawn set-up, each standard stream of the child inherited, thrown away or piped to the
// bench. Waiting for the child stays with each bench, as each wants something else of its end
// (its exit code, its processor time).
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace bench {

enum class Stream {
    Inherit,  // the bench's own
    Discard,  // /dev/null
    Pipe,     // a pipe whose other end the bench holds
};

struct Child {
    pid_t pid = -1;   // -1: the program could not be started
    int input = -1;   // the bench's end of the child's standard input, when piped
    int output = -1;  // the bench's end of the child's standard output, when piped
    int errors = -1;  // the bench's end of the child's standard error, when piped
};

// Starts `args[0]` with `args` and this process's environment. The bench's ends of the pipes are
// close-on-exec, so no other child inherits them and the child sees its input end when the bench
// closes `input`. When the program cannot be started, nothing is left open and pid is -1.
inline Child spawnChild(const std::vector<std::string>& args, Stream in, Stream out, Stream err) {
    struct Pipe {
        int ends[2] = {-1, -1};
        ~Pipe() {
            for (int fd : ends)
                if (fd >= 0) close(fd);
        }
        int take(int end) {
            const int fd = ends[end];
            ends[end] = -1;
            return fd;
        }
    } input, output, errors;
    if (in == Stream::Pipe && pipe2(input.ends, O_CLOEXEC) != 0) return {};
    if (out == Stream::Pipe && pipe2(output.ends, O_CLOEXEC) != 0) return {};
    if (err == Stream::Pipe && pipe2(errors.ends, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const auto route = [&](Stream stream, int fd, int pipeEnd, int openFlags) {
        if (stream == Stream::Pipe) posix_spawn_file_actions_adddup2(&actions, pipeEnd, fd);
        if (stream == Stream::Discard)
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", openFlags, 0);
    };
    route(in, STDIN_FILENO, input.ends[0], O_RDONLY);
    route(out, STDOUT_FILENO, output.ends[1], O_WRONLY);
    route(err, STDERR_FILENO, errors.ends[1], O_WRONLY);
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    Child child;
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {};
    child.pid = pid;
    if (in == Stream::Pipe) child.input = input.take(1);
    if (out == Stream::Pipe) child.output = output.take(0);
    if (err == Stream::Pipe) child.errors = errors.take(0);
    return child;
}

}  // namespace bench

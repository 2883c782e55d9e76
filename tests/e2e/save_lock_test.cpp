// The save lock as other processes see it: the game's descriptor of it is close-on-exec, so no
// program the game starts keeps the lock, and a game refused names a process that holds the lock
// and lives, even when the one that took it has died and left it to a process it forked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "run_chromakeep.h"

namespace fs = std::filesystem;

namespace {

// The flags of each descriptor `pid` has open on `dir`, from its fdinfo (octal "flags:" line).
std::vector<long> flagsOfDescriptorsOn(pid_t pid, const fs::path& dir) {
    std::vector<long> out;
    const fs::path fds = fs::path("/proc") / std::to_string(pid) / "fd";
    std::error_code ec;
    for (const fs::directory_entry& fd : fs::directory_iterator(fds, ec)) {
        std::error_code link;
        if (fs::read_symlink(fd.path(), link) != dir) continue;
        std::ifstream info(fs::path("/proc") / std::to_string(pid) / "fdinfo" /
                           fd.path().filename());
        std::string line;
        while (std::getline(info, line))
            if (line.starts_with("flags:")) out.push_back(std::stol(line.substr(6), nullptr, 8));
    }
    return out;
}

TEST(SaveLock, TheGamesDescriptorOfTheLockIsCloseOnExec) {
    e2e::TempDir tmp;
    const fs::path dir = fs::canonical(tmp.path()) / "data";
    e2e::Conversation game({"script", "-", "--data-dir", dir.string()});
    ASSERT_EQ(game.ask(R"({"do":"frames","n":1})").value_or(""), R"({"ok":true})");
    const std::vector<long> flags = flagsOfDescriptorsOn(game.pid(), dir);
    ASSERT_FALSE(flags.empty()) << "the game holds the data directory open";
    for (long f : flags) EXPECT_NE(f & O_CLOEXEC, 0) << "flags " << std::oct << f;
    EXPECT_EQ(game.finish(), 0);
}

TEST(SaveLock, ARefusalNamesALivingHolderWhenTheTakerHasDied) {
    e2e::TempDir tmp;
    const fs::path dir = tmp.path() / "data";
    fs::create_directory(dir);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    // The taker locks the directory, forks a process that inherits the lock and waits, and dies.
    const pid_t taker = fork();
    ASSERT_GE(taker, 0);
    if (taker == 0) {
        const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0) _exit(1);
        const pid_t heir = fork();
        if (heir == 0) {
            for (;;) pause();
        }
        (void)!write(pipeFds[1], &heir, sizeof heir);
        _exit(0);
    }
    close(pipeFds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(taker, &status, 0), taker);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    pid_t heir = -1;
    ASSERT_EQ(read(pipeFds[0], &heir, sizeof heir), static_cast<ssize_t>(sizeof heir));
    close(pipeFds[0]);
    ASSERT_GT(heir, 0);

    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"script", "-", "--data-dir", dir.string()},
             {"autoplay", "--levels", "1", "--data-dir", dir.string()}}) {
        e2e::RunResult refused = e2e::run(args, "{\"do\":\"state\"}\n");
        EXPECT_EQ(refused.exitCode, 1) << refused.err;
        EXPECT_EQ(refused.err, "chromakeep: the saved game in " + dir.string() +
                                   " is in use by process " + std::to_string(heir) + "\n")
            << "not the dead taker " << taker;
    }
    kill(heir, SIGKILL);
    // The heir is not this process's child; it is gone once the lock is free.
    e2e::RunResult after;
    for (int i = 0; i < 200; ++i) {
        after = e2e::run({"script", "-", "--data-dir", dir.string()}, "{\"do\":\"quit\"}\n");
        if (after.exitCode == 0) break;
        usleep(10000);
    }
    EXPECT_EQ(after.exitCode, 0) << after.err;
}

}  // namespace

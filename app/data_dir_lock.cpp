#include "app/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "app/options.h"

namespace app {

namespace {

// The holder's process id as its lock file tells it; empty when the file says nothing yet (the
// holder has the lock but has not written its id) or cannot be read.
std::string holderOf(int fd) {
    char buf[32] = {};
    const ssize_t got = pread(fd, buf, sizeof buf - 1, 0);
    if (got <= 0) return {};
    std::string text(buf, static_cast<std::size_t>(got));
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return {};
    return text;
}

}  // namespace

std::filesystem::path DataDirLock::lockFile(const std::filesystem::path& dataDir) {
    return dataDir / "game.lock";
}

DataDirLock::DataDirLock(const std::filesystem::path& dataDir) {
    const std::filesystem::path file = lockFile(dataDir);
    // Close-on-exec: a child of the game must not keep the game's lock after the game ends.
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS)) {
        // A directory this game cannot write to: a lock file left by a game that could is still
        // honoured; without one there is no game here that can save, so nothing to guard, and
        // the session tells the player its progress cannot be saved.
        fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0 && (errno == ENOENT || errno == EACCES || errno == EROFS)) return;
    }
    if (fd < 0) {
        throw UsageError{"cannot open the lock file " + file.string() + ": " +
                         std::strerror(errno)};
    }
    int rc;
    while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK) {
            close(fd);
            throw UsageError{"cannot lock " + file.string() + ": " + std::strerror(error)};
        }
        // The holder writes its id right after it takes the lock; give it a moment to.
        std::string holder = holderOf(fd);
        for (int i = 0; i < 20 && holder.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            holder = holderOf(fd);
        }
        close(fd);
        throw std::runtime_error("the saved game in " + dataDir.string() + " is in use by " +
                                 (holder.empty() ? "another process" : "process " + holder));
    }
    const std::string id = std::to_string(getpid()) + "\n";
    // A failed write only costs the next game the id in its message; the lock itself is held.
    if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, id.data(), id.size(), 0);
    fd_ = fd;
}

DataDirLock lockDataDir(const CommonOptions& options) {
    if (options.inMemory) return {};
    return DataDirLock(prepareDataDir(options));
}

DataDirLock::~DataDirLock() {
    if (fd_ >= 0) close(fd_);
}

DataDirLock::DataDirLock(DataDirLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

DataDirLock& DataDirLock::operator=(DataDirLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

}  // namespace app

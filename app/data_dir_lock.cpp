#include "app/data_dir_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "app/options.h"

namespace app {

namespace {

// The process holding the flock on the file open as `fd`, as the kernel lists it in /proc/locks
// ("1: FLOCK  ADVISORY  WRITE 4242 fd:01:1234 0 EOF", the device's major and minor in hex); 0
// when no lock on it is listed (the holder has just let go) or the list cannot be read.
long holderOf(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return 0;
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        fields >> number >> kind;
        if (kind == "->") continue;  // a process waiting for the lock, not holding it
        fields >> mode >> access >> pid >> file;
        if (kind != "FLOCK" || file != device) continue;
        try {
            const long id = std::stol(pid);
            if (id > 0) return id;
        } catch (const std::exception&) {
        }
    }
    return 0;
}

}  // namespace

DataDirLock::DataDirLock(const std::filesystem::path& dataDir) {
    // Close-on-exec: a child of the game must not keep the game's lock after the game ends.
    const int fd = open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw UsageError{"cannot lock the saved game in " + dataDir.string() + ": " +
                         std::strerror(errno)};
    }
    // A holder that exits between a refused lock and the look at the kernel's list leaves no
    // one to name; the lock is then free, so ask again.
    for (int attempt = 0;; ++attempt) {
        int rc;
        while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (rc == 0) break;
        const int error = errno;
        if (error != EWOULDBLOCK) {
            close(fd);
            throw UsageError{"cannot lock the saved game in " + dataDir.string() + ": " +
                             std::strerror(error)};
        }
        const long holder = holderOf(fd);
        if (holder == 0 && attempt < 20) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        close(fd);
        throw std::runtime_error(
            "the saved game in " + dataDir.string() + " is in use by " +
            (holder == 0 ? "another process" : "process " + std::to_string(holder)));
    }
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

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
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "app/options.h"
#include "app/startup.h"

namespace app {

namespace {

// The file open as `fd` as the kernel's lock lists name it ("fd:01:1234", the device's major and
// minor in hex, then the inode); empty when it cannot be told.
std::string lockedFileName(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return {};
    char device[64];
    std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                  static_cast<unsigned long long>(st.st_ino));
    return device;
}

// The pid of a flock held on `file` that a lock list line names ("1: FLOCK  ADVISORY  WRITE 4242
// fd:01:1234 0 EOF", after "lock:\t" in a descriptor's fdinfo); 0 for any other line, a process
// waiting for the lock ("1: -> FLOCK ...") among them.
long flockHolderIn(const std::string& line, const std::string& file) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, pid, name;
    fields >> number >> kind;
    if (kind != "FLOCK") return 0;
    fields >> mode >> access >> pid >> name;
    if (name != file) return 0;
    try {
        const long id = std::stol(pid);
        return id > 0 ? id : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

// Whether a descriptor of the living process `pid` holds the flock on `file`: its fdinfo lists
// the locks of the open file it refers to, so a process that inherited the lock shows it too.
// nullopt when the process lives but its descriptors cannot be looked at (another user's).
std::optional<bool> holdsLock(long pid, const std::string& file) {
    std::error_code ec;
    const std::filesystem::path fdinfo =
        std::filesystem::path("/proc") / std::to_string(pid) / "fdinfo";
    std::filesystem::directory_iterator it(fdinfo, ec);
    if (ec) {
        if (ec == std::errc::permission_denied) return std::nullopt;
        return false;
    }
    for (const std::filesystem::directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::ifstream info(it->path());
        std::string line;
        while (std::getline(info, line))
            if (line.starts_with("lock:") && flockHolderIn(line.substr(5), file) != 0) return true;
    }
    return false;
}

// A living process holding the flock on the file open as `fd`; 0 when none can be found (the
// holder has just let go, or the process lists cannot be read). The kernel's list names the
// process that took the lock, which may have died while a process that inherited the descriptor
// keeps it: then the holder is looked for among the processes whose descriptors hold it.
long holderOf(int fd) {
    const std::string file = lockedFileName(fd);
    if (file.empty()) return 0;
    std::ifstream locks("/proc/locks");
    std::string line;
    long taker = 0;
    while (taker == 0 && std::getline(locks, line)) taker = flockHolderIn(line, file);
    if (taker == 0) return 0;
    if (holdsLock(taker, file).value_or(true)) return taker;
    const long self = static_cast<long>(getpid());
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        long pid = 0;
        try {
            pid = std::stol(name);
        } catch (const std::exception&) {
            continue;
        }
        if (pid != self && holdsLock(pid, file).value_or(false)) return pid;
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

DataDirLock lockDataDir(const Startup& startup) {
    if (startup.inMemory) return {};
    makeDataDir(startup.dataDir);
    return DataDirLock(startup.dataDir);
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

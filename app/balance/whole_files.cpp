// Temporary files beside their final names, synced before they are renamed over the old ones.
#include "app/balance/whole_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "app/options.h"

namespace app {

namespace {

[[noreturn]] void fail(const std::filesystem::path& file, int error) {
    throw UsageError{"cannot write " + file.string() + ": " + std::strerror(error)};
}

void writeSynced(const std::filesystem::path& file, const std::string& text) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail(file, errno);
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            fail(file, error);
        }
        done += static_cast<std::size_t>(n);
    }
    // On the disk before it replaces the old file, so a power cut leaves one or the other whole.
    if (::fsync(fd) != 0 || ::close(fd) != 0) fail(file, errno);
}

}  // namespace

WholeFiles::~WholeFiles() {
    std::error_code ec;
    for (const std::string& name : names_) std::filesystem::remove(temporary(name), ec);
    releaseStops();
}

void WholeFiles::holdStops() {
    if (stopsHeld_) return;
    sigset_t stops;
    sigemptyset(&stops);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stops, s);
    stopsHeld_ = pthread_sigmask(SIG_BLOCK, &stops, &stopsBefore_) == 0;
}

void WholeFiles::releaseStops() {
    if (!stopsHeld_) return;
    stopsHeld_ = false;
    // A stop that came meanwhile is delivered here.
    pthread_sigmask(SIG_SETMASK, &stopsBefore_, nullptr);
}

std::filesystem::path WholeFiles::temporary(const std::string& name) const {
    return dir_ / ("." + name + "." + std::to_string(::getpid()) + ".tmp");
}

void WholeFiles::probe() const {
    const std::filesystem::path file = temporary("probe");
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail(dir_ / "balance.csv", errno);
    ::close(fd);
    ::unlink(file.c_str());
}

void WholeFiles::add(const std::string& name, const std::string& text) {
    holdStops();
    names_.push_back(name);
    writeSynced(temporary(name), text);
}

void WholeFiles::commit() {
    for (const std::string& name : names_) {
        std::error_code ec;
        const auto status = std::filesystem::symlink_status(dir_ / name, ec);
        if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
            throw UsageError{"cannot write " + (dir_ / name).string() + ": not a file"};
    }
    for (const std::string& name : names_)
        if (::rename(temporary(name).c_str(), (dir_ / name).c_str()) != 0) fail(dir_ / name, errno);
    names_.clear();
    // The renames themselves on the disk.
    const int fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    releaseStops();
}

}  // namespace app

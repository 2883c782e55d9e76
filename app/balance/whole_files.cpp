// A version folder per report, switched in by renaming one link over another.
#include "app/balance/whole_files.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>

#include "app/options.h"

namespace app {

namespace {

constexpr const char* kLink = ".report";
constexpr std::string_view kVersionPrefix = ".report-";

[[noreturn]] void fail(const std::filesystem::path& file, int error) {
    throw UsageError{"cannot write " + file.string() + ": " + std::strerror(error)};
}

void writeSynced(const std::filesystem::path& file, const std::string& text) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail(file, errno);
    std::size_t done = 0;
    // write may take only part of the text, so the loop goes on from `done`. A call broken by a
    // signal is retried, and a return of 0 counts as EIO, which keeps the loop from spinning.
    // Empty text leaves an empty file.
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
    // On the disk before it is switched in, so a power cut leaves one report or the other whole.
    if (::fsync(fd) != 0 || ::close(fd) != 0) fail(file, errno);
}

// Flushing a file does not flush its name in the folder, so the folder needs an fsync of its own.
// Errors are ignored and commit goes on.
void syncDirectory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A symbolic link `at` to `target`, made under a temporary name and renamed over `at`.
void replaceLink(const std::filesystem::path& at, const std::string& target,
                 const std::filesystem::path& temporary) {
    ::unlink(temporary.c_str());
    if (::symlink(target.c_str(), temporary.c_str()) != 0) fail(at, errno);
    // symlink refuses a path that exists, while rename replaces it in one step, so `at` leads to
    // the old target or the new one at each moment.
    if (::rename(temporary.c_str(), at.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        fail(at, error);
    }
}

std::optional<std::string> linkTarget(const std::filesystem::path& link) {
    std::error_code ec;
    const std::filesystem::path target = std::filesystem::read_symlink(link, ec);
    if (ec) return std::nullopt;
    return target.string();
}

std::optional<long> number(std::string_view text) {
    long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be a number, so "412x" gives nothing. Zero and negatives are refused
    // because kill takes those as process groups, not as one process.
    if (ec != std::errc{} || end != text.data() + text.size() || v <= 0) return std::nullopt;
    return v;
}

// The pid a temporary's name carries: ".NAME.PID.tmp" or ".report-PID-N".
std::optional<long> pidOf(const std::string& name) {
    if (name.starts_with(kVersionPrefix)) {
        const std::string rest = name.substr(kVersionPrefix.size());
        const auto dash = rest.find('-');
        if (dash == std::string::npos) return std::nullopt;
        // ".report-412-981" leaves "412-981" after the prefix, and the text before the first dash
        // gives 412.
        return number(std::string_view(rest).substr(0, dash));
    }
    if (!name.starts_with(".") || !name.ends_with(".tmp")) return std::nullopt;
    const std::string stem = name.substr(0, name.size() - 4);
    const auto dot = stem.rfind('.');
    // ".balance.csv.412.tmp" is now ".balance.csv.412", whose last dot stands before 412. With no
    // dot but the first, as in ".412.tmp", there is no NAME and so no pid.
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return number(std::string_view(stem).substr(dot + 1));
}

bool lives(long pid) {
    // Signal 0 sends nothing and only tests for the process. EPERM means it exists but belongs to
    // another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

int removeStaleTemporaries(const std::filesystem::path& dir) {
    std::error_code ec;
    const std::optional<std::string> current = linkTarget(dir / kLink);
    int removed = 0;
    std::vector<std::filesystem::path> stale;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // The live report's folder carries the pid of the run that wrote it. Once that run has
        // ended, the folder would count as stale without this test.
        if (current && name == *current) continue;
        const std::optional<long> pid = pidOf(name);
        if (!pid || lives(*pid)) continue;
        stale.push_back(entry.path());
    }
    // Deleted after the walk, so the directory does not change under the iterator. remove_all
    // returns a huge number on an error, so `ec` is tested as well.
    for (const auto& path : stale)
        if (std::filesystem::remove_all(path, ec) > 0 && !ec) ++removed;
    return removed;
}

WholeFiles::~WholeFiles() {
    std::error_code ec;
    // commit clears versionMade_ once the folder is live, so only an unfinished version is
    // removed. This comes before releaseStops, where a waiting stop may end the process.
    if (versionMade_) std::filesystem::remove_all(version(), ec);
    releaseStops();
}

void WholeFiles::holdStops() {
    // A second call would save the already blocked mask as stopsBefore_, and the stops would then
    // stay blocked after the release.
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

// The folder itself comes with the first add. Its name is fixed for the object's life, so one
// object serves one report.
WholeFiles::WholeFiles(std::filesystem::path dir)
    : dir_(std::move(dir)),
      // The pid tells a dead run's folder; the clock tells two reports of one process apart.
      versionName_(std::string(kVersionPrefix) + std::to_string(::getpid()) + "-" +
                   std::to_string(std::chrono::steady_clock::now().time_since_epoch().count())) {}

std::filesystem::path WholeFiles::version() const {
    return dir_ / versionName_;
}

void WholeFiles::probe() const {
    removeStaleTemporaries(dir_);
    const std::filesystem::path file = temporary("probe");
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) fail(dir_ / "balance.csv", errno);
    ::close(fd);
    ::unlink(file.c_str());
}

void WholeFiles::add(const std::string& name, const std::string& text) {
    // Held before the folder exists, so a stop cannot leave it behind. If a later step throws, the
    // stops stay held until the destructor.
    holdStops();
    if (!versionMade_) {
        std::error_code ec;
        std::filesystem::remove_all(version(), ec);
        if (::mkdir(version().c_str(), 0755) != 0) fail(dir_ / name, errno);
        versionMade_ = true;
    }
    names_.push_back(name);
    writeSynced(version() / name, text);
}

void WholeFiles::commit() {
    const std::string through = std::string(kLink) + "/";
    for (const std::string& name : names_) {
        std::error_code ec;
        const std::filesystem::path at = dir_ / name;
        // Every name is checked before the disk is touched. symlink_status looks at the link
        // itself, so a link to elsewhere is refused even when its target is a plain file.
        const auto status = std::filesystem::symlink_status(at, ec);
        if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) continue;
        if (std::filesystem::is_symlink(status) && linkTarget(at) == through + name) continue;
        throw UsageError{"cannot write " + at.string() + ": not a file"};
    }
    // Names not yet reading through the link (a first report, or plain files from before the
    // links) are first turned into links to a folder holding what they show now (hard links of
    // the plain files), so that every step before the switch leaves each name as it was.
    std::vector<std::string> plain;
    for (const std::string& name : names_)
        if (linkTarget(dir_ / name) != through + name) plain.push_back(name);
    std::optional<std::string> was;
    if (!plain.empty()) {
        was = versionName_ + "-was";
        std::error_code ec;
        std::filesystem::remove_all(dir_ / *was, ec);
        if (::mkdir((dir_ / *was).c_str(), 0755) != 0) fail(dir_ / plain.front(), errno);
        // Names that already read through the link must still find their files once it points at
        // the -was folder, so those are hard linked there too.
        if (std::optional<std::string> current = linkTarget(dir_ / kLink))
            for (const std::string& name : names_)
                if (std::find(plain.begin(), plain.end(), name) == plain.end())
                    ::link((dir_ / *current / name).c_str(), (dir_ / *was / name).c_str());
        for (const std::string& name : plain) {
            if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(dir_ / name, ec)))
                continue;
            if (::link((dir_ / name).c_str(), (dir_ / *was / name).c_str()) != 0)
                fail(dir_ / name, errno);
        }
        syncDirectory(dir_ / *was);
    }
    syncDirectory(version());
    std::optional<std::string> old = linkTarget(dir_ / kLink);
    if (was) {
        // The link moves to the -was folder before any plain name becomes a link through it, so
        // each name keeps its content throughout. On a first report that folder is empty, and
        // balance.csv becomes a link to nothing, which still reads as missing.
        replaceLink(dir_ / kLink, *was, temporary("link"));
        // The old files live on through the hard links above. The prefix and slash tests spare the
        // target of a link that points somewhere else.
        if (old && old->starts_with(kVersionPrefix) && old->find('/') == std::string::npos) {
            std::error_code ec;
            std::filesystem::remove_all(dir_ / *old, ec);
        }
        old = was;
        for (const std::string& name : plain)
            replaceLink(dir_ / name, through + name, temporary(name));
        syncDirectory(dir_);
    }
    // The one step that changes the report: every name reads the new version from here on.
    replaceLink(dir_ / kLink, version().filename().string(), temporary("link"));
    // The folder is now the live report; clearing the flag keeps the destructor from removing it.
    versionMade_ = false;
    names_.clear();
    syncDirectory(dir_);
    if (old && old->starts_with(kVersionPrefix) && old->find('/') == std::string::npos) {
        std::error_code ec;
        std::filesystem::remove_all(dir_ / *old, ec);
    }
    releaseStops();
}

}  // namespace app

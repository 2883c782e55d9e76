// Journal files of waiting writes: framing, checksums, the writer's lock, taking over a dead
// process's journal.

#include "platform/storage/sqlite/waiting_journal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>
#include <string_view>
#include <system_error>

#include "platform/device/log.h"
#include "platform/storage/sqlite/record_checksum.h"
#include "platform/storage/sqlite/store_file.h"

namespace ck::waiting_journal {

namespace {

// Each record: the magic, the payload's length and its checksum, then the payload.
constexpr std::string_view kMagic = "CKW1";
constexpr std::size_t kFrameHead = 4 + 8 + 8;
// The checksum of a payload is the store's record checksum under this key, so the two cannot be
// mistaken for each other.
constexpr std::string_view kPayloadKey = "waiting write";
// A record longer than this is damage, not a write (the script protocol's lines are 1 MiB).
constexpr std::uint64_t kLongestPayload = 64ull << 20;

void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void putText(std::string& out, std::string_view text) {
    putU64(out, text.size());
    out.append(text);
}

// Reads the payload's fields in order; any read past its end leaves `ok` false.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t u64() {
        if (!ok || bytes_.size() - at_ < 8) {
            ok = false;
            return 0;
        }
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes_[at_ + i])) << (8 * i);
        at_ += 8;
        return v;
    }
    std::string text() {
        const std::uint64_t size = u64();
        if (!ok || size > bytes_.size() - at_) {
            ok = false;
            return {};
        }
        std::string out(bytes_.substr(at_, size));
        at_ += size;
        return out;
    }
    bool atEnd() const { return at_ == bytes_.size(); }
    bool ok = true;

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

void syncDirectory(const std::filesystem::path& dir) {
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The name a journal has between its making and its lock: no opening of the store takes it over.
constexpr std::string_view kFreshSuffix = ".new";

std::string prefixOf(const std::filesystem::path& store) {
    return store.filename().string() + "-waiting-";
}

// "<pid>-<nanoseconds>": digits, one dash, digits. Anything else (a journal moved aside) is not
// a journal to apply.
bool journalSuffix(std::string_view s) {
    const auto dash = s.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == s.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (i != dash && (s[i] < '0' || s[i] > '9')) return false;
    return true;
}

// The creation time in a journal's name, for ordering journals oldest first.
std::uint64_t createdAt(const std::string& suffix) {
    return std::strtoull(suffix.c_str() + suffix.find('-') + 1, nullptr, 10);
}

bool readWhole(int fd, std::string& out) {
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out.append(buf, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::string encode(const Record& record) {
    std::string payload;
    putU64(payload, record.seq);
    putU64(payload, record.remove ? 1 : 0);
    putText(payload, record.what);
    putU64(payload, record.entries.size());
    for (const auto& [key, value] : record.entries) {
        putText(payload, key);
        putText(payload, value);
        putU64(payload, static_cast<std::uint64_t>(recordChecksum(key, value)));
    }
    std::string out(kMagic);
    putU64(out, payload.size());
    putU64(out, static_cast<std::uint64_t>(recordChecksum(kPayloadKey, payload)));
    out += payload;
    return out;
}

Contents decode(const std::string& bytes) {
    Contents c;
    auto damage = [&](std::string why) {
        c.why = "record " + std::to_string(c.records.size() + 1) + " " + std::move(why);
        c.records.clear();
        c.damaged = true;
        return c;
    };
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::string_view rest = std::string_view(bytes).substr(at);
        if (rest.size() < kFrameHead) {
            // The head of an append that never finished (a sound head is never short).
            if (std::string_view(kMagic).substr(0, std::min(rest.size(), kMagic.size())) !=
                rest.substr(0, std::min(rest.size(), kMagic.size())))
                return damage("has no record mark");
            c.cutShort = true;
            return c;
        }
        if (rest.substr(0, kMagic.size()) != kMagic) return damage("has no record mark");
        Reader head(rest.substr(kMagic.size(), 16));
        const std::uint64_t size = head.u64();
        const std::uint64_t checksum = head.u64();
        if (size > kLongestPayload) return damage("has an impossible length");
        if (size > rest.size() - kFrameHead) {
            c.cutShort = true;  // its append never finished, so it was never acknowledged
            return c;
        }
        const std::string_view payload = rest.substr(kFrameHead, size);
        if (static_cast<std::uint64_t>(recordChecksum(kPayloadKey, payload)) != checksum)
            return damage("fails its checksum");
        Reader r(payload);
        Record record;
        record.seq = r.u64();
        record.remove = r.u64() != 0;
        record.what = r.text();
        const std::uint64_t count = r.u64();
        for (std::uint64_t i = 0; r.ok && i < count; ++i) {
            std::string key = r.text();
            std::string value = r.text();
            const std::uint64_t sum = r.u64();
            if (r.ok && static_cast<std::uint64_t>(recordChecksum(key, value)) != sum)
                return damage("holds a setting that fails its checksum");
            record.entries.emplace_back(std::move(key), std::move(value));
        }
        if (!r.ok || !r.atEnd() || record.entries.empty() ||
            (record.remove && record.entries.size() != 1))
            return damage("does not read as a write");
        const std::uint64_t expected = c.records.empty() ? 0 : c.records.back().seq;
        if (record.seq <= expected) return damage("is out of order");
        c.records.push_back(std::move(record));
        at += kFrameHead + size;
    }
    return c;
}

File::~File() {
    if (fd_ >= 0) ::close(fd_);  // releases the lock
}

std::unique_ptr<File> File::create(const std::filesystem::path& store, std::string& error) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::system_clock::now().time_since_epoch())
                        .count();
    std::filesystem::path path = store;
    path.replace_filename(prefixOf(store) + std::to_string(::getpid()) + "-" + std::to_string(ns));
    // Made and locked under a name no other process takes over, then renamed: a journal that
    // another opening of the store finds under its own name is always locked by a living writer
    // or left by a dead one, never one whose writer has yet to lock it (which that opening would
    // take for an empty orphan and delete under it).
    std::filesystem::path fresh = path;
    fresh += kFreshSuffix;
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot create " + fresh.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = "cannot lock " + fresh.string() + ": " + std::strerror(errno);
        ::close(fd);
        std::error_code ec;
        std::filesystem::remove(fresh, ec);
        return nullptr;
    }
    if (::rename(fresh.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + fresh.string() + ": " + std::strerror(errno);
        ::close(fd);
        std::error_code ec;
        std::filesystem::remove(fresh, ec);
        return nullptr;
    }
    std::unique_ptr<File> file(new File(path, fd));
    // The file's name on the disk before any record in it is acknowledged.
    syncDirectory(path.parent_path());
    return file;
}

bool File::append(const Record& record, std::string& error) {
    const std::string bytes = encode(record);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write " + path_.string() + ": " + std::strerror(n < 0 ? errno : EIO);
            // What did get in is cut short and reads as never written; later records must not
            // follow it, so this file takes no more.
            ::close(fd_);
            fd_ = -1;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fdatasync(fd_) != 0) {
        error = "cannot sync " + path_.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void File::remove() {
    if (removed_) return;
    removed_ = true;
    std::error_code ec;
    std::filesystem::remove(path_, ec);
    syncDirectory(path_.parent_path());
}

std::vector<Orphan> Orphans::take(const std::filesystem::path& store, Log& log) {
    namespace fs = std::filesystem;
    const std::string prefix = prefixOf(store);
    const fs::path dir = store.has_parent_path() ? store.parent_path() : fs::path(".");
    std::vector<std::pair<std::uint64_t, fs::path>> found;
    std::error_code ec;
    std::vector<fs::path> fresh;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || !name.starts_with(prefix)) continue;
        std::string_view suffix = std::string_view(name).substr(prefix.size());
        if (journalSuffix(suffix))
            found.emplace_back(createdAt(name.substr(prefix.size())), it->path());
        else if (suffix.ends_with(kFreshSuffix) &&
                 journalSuffix(suffix.substr(0, suffix.size() - kFreshSuffix.size())))
            fresh.push_back(it->path());
    }
    // A journal still under its first name was never renamed, so it never held an acknowledged
    // write: one whose writer has ended (killed before the rename) is only removed. Its lock
    // alone cannot tell, as a living writer takes it just after making the file.
    for (const fs::path& path : fresh) {
        const std::string suffix = path.filename().string().substr(prefix.size());
        const long long pid = std::strtoll(suffix.c_str(), nullptr, 10);
        if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) continue;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        fs::remove(path, ec);
    }
    std::sort(found.begin(), found.end());
    std::vector<Orphan> out;
    for (const auto& [created, path] : found) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;  // gone meanwhile: its owner stored it all
        std::unique_ptr<File> file(new File(path, fd));
        // Still locked: its process lives and stores its writes itself.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) continue;
        // Its owner may have finished and deleted it between our listing and our lock.
        if (!fs::exists(path, ec)) continue;
        std::string bytes;
        if (!readWhole(fd, bytes)) {
            log.warning("cannot read the waiting writes in \"" + path.string() + "\" (" +
                        std::strerror(errno) + "); left for the next start");
            continue;
        }
        Contents contents = decode(bytes);
        if (contents.damaged) {
            fs::path aside = path;
            aside += ".damaged-" + store_file::utcStamp();
            fs::rename(path, aside, ec);
            syncDirectory(dir);
            log.warning(
                "the waiting writes in \"" + path.string() + "\" are damaged (" + contents.why +
                "); none of them was applied, and the file was moved " +
                (ec ? "nowhere (" + ec.message() + ")" : "aside to \"" + aside.string() + "\""));
            continue;
        }
        if (contents.cutShort)
            log.warning("the waiting writes in \"" + path.string() +
                        "\" end in one whose saving never finished; it is dropped");
        if (contents.records.empty()) {
            file->remove();
            continue;
        }
        out.push_back({std::move(file), std::move(contents.records)});
    }
    return out;
}

}  // namespace ck::waiting_journal

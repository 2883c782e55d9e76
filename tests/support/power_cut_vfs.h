// A SQLite VFS for tests that remembers, for every file, what it held at its last sync, and can
// "cut the power": from then on every write, sync, truncate and delete fails, and restoring the
// files puts back exactly what had reached the disk, dropping every write made after the file's
// last sync, as a real power cut would (the shared-memory index is not kept either).
//
// Registered as the default VFS while an instance lives, so code that opens databases the usual
// way runs on it unchanged. One instance at a time; single-threaded use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3_vfs;

namespace ck::test {

class PowerCutVfs {
public:
    PowerCutVfs();
    ~PowerCutVfs();
    PowerCutVfs(const PowerCutVfs&) = delete;
    PowerCutVfs& operator=(const PowerCutVfs&) = delete;

    // The power goes off when the write count reaches `writes` (that write and all after fail).
    void cutAfterWrites(std::uint64_t writes) { cutAt_ = writes; }
    void cutNow() { cutAt_ = writes_; }
    bool cut() const { return writes_ >= cutAt_; }
    std::uint64_t writes() const { return writes_; }

    // After the connections are closed: every file this VFS saw is put back as it was at its
    // last sync (a file never synced is left empty), and the shared-memory index is removed.
    void restoreDurableFiles() const;

    // Implementation detail of the shim's callbacks.
    struct State;

private:
    friend struct State;
    void applyPending(const std::string& path);
    std::unique_ptr<sqlite3_vfs> vfs_;
    std::uint64_t writes_ = 0;
    std::uint64_t cutAt_ = UINT64_MAX;
    // What each file held at its last sync; nullopt once it was deleted before the cut.
    std::map<std::string, std::optional<std::string>> durable_;
    // What was written to or truncated off each file since its last sync, in order: a truncation
    // has no data and its size in `at`.
    struct Change {
        std::int64_t at;
        std::optional<std::string> data;
    };
    std::map<std::string, std::vector<Change>> pending_;
};

}  // namespace ck::test

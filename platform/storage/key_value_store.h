// KeyValueStore: the persistent string settings of the game (SQLite underneath).
//
// Every value is committed and synced to the disk before set() returns, so neither a kill of the
// process nor a power cut loses a value the game was told was stored. Each stored value carries a
// checksum, and the store keeps the value it replaced (its previous version) in the same
// transaction: a value that fails its checksum, or whose row is gone while its previous version
// is there, reads as that previous version, with one warning. A store file that cannot be read is
// never thrown away: it is moved aside, a fresh store is started with every record of it whose
// checksum still holds, and if even that fails the store lives in memory for this run, so the
// game always starts. Problems are reported through the Log, not thrown.
//
// Writes run on the main thread, so a write waits for another process's write lock a few
// milliseconds at most, well inside a frame. A write that could not get it in that time is not
// lost: it is synced into a journal file beside the store before set() returns, it waits there
// with every write made after it, and a thread of the store's own commits them in order as soon
// as the other process lets go; reads see them meanwhile. What is still waiting when the process
// ends, however it ends, is applied by the next opening of the store, once. A write fails
// (returns false) only when the store refuses it (a full disk, a read-only file, ...).
//
// The Log passed at opening must outlive the store (or be replaced with setLog before it goes).
// One thread at a time: the game reads and writes settings on the main thread only.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ck {

class Log;

class KeyValueStore {
public:
    // Layout version of the store file, kept in its header (user_version).
    static constexpr int kSchemaVersion = 2;

    // <dataDir>/prefs.sqlite
    static std::filesystem::path defaultFile(const std::filesystem::path& dataDir);

    // Opens or creates the store in `file`, creating missing parent directories. Never null.
    static std::unique_ptr<KeyValueStore> openFile(const std::filesystem::path& file, Log& log);
    // A store that keeps nothing after it is destroyed. Never null.
    static std::unique_ptr<KeyValueStore> openInMemory(Log& log);

    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // How a key reads: its value in use, its previous version (the value in use is damaged or
    // gone), damaged with nothing sound to read (`text` is the damaged value, for keeping), or
    // absent (also when the store cannot be read).
    enum class StoredState { Absent, Current, Previous, Damaged };
    struct Stored {
        StoredState state = StoredState::Absent;
        std::string text;
    };
    Stored read(std::string_view key) const;

    // The stored value (its previous version when the value in use is damaged), or `fallback` when
    // the key is absent, damaged beyond that, or the store cannot be read.
    std::string get(std::string_view key, std::string_view fallback) const;
    std::optional<std::string> find(std::string_view key) const;
    bool has(std::string_view key) const;
    // Stores and commits (or, the store being busy, leaves it to be committed as soon as it is
    // free); false (with an error in the log) when the value could not be written.
    bool set(std::string_view key, std::string_view value);
    // Deletes the value and its previous version and commits; true also when the key was not
    // there, false when it could not commit.
    bool remove(std::string_view key);
    // Stores every entry in one transaction: after a crash at any moment either all of them are
    // stored or none is. False (nothing changed, an error in the log) when it could not commit.
    bool setAll(const std::vector<std::pair<std::string, std::string>>& entries);
    // Every entry as find() reads it (previous versions stand in for damaged values and are not
    // listed themselves), sorted by key (byte order, which is code point order for UTF-8).
    std::vector<std::pair<std::string, std::string>> list() const;

    // How long a command waits at its end for writes that found the store busy, in all.
    static constexpr std::chrono::milliseconds kExitPatience{3000};
    // How long opening waits for the store to take what a process that ended left waiting.
    static constexpr std::chrono::milliseconds kOpeningPatience{500};

    // Waits until the writes that found the store busy are committed, at most `patience`; true
    // when none waits any more and none was refused meanwhile. What still waits stays in the
    // journal for the next opening of the store. The store's destruction commits what it can
    // while the store is free and leaves the rest the same way. Safe from any thread.
    bool flush(std::chrono::milliseconds patience = kExitPatience);
    // How many writes wait for a busy store, and how long the oldest of them has waited (nullopt
    // while none does). Safe from any thread.
    std::size_t waitingWrites() const;
    std::optional<double> waitingSeconds() const;

    // Successful set() and remove() calls so far; lets callers check that reads stay reads.
    std::uint64_t writeCount() const;

    // A number that moves whenever what the store reads may have changed: at once at every write
    // this process makes (one left waiting for a busy store included, and again should it be
    // refused later), and at each commit of another connection that lookForOtherWrites() has seen.
    // While it stays, every read gives what it gave, so a caller may keep what it parsed from a
    // value. Asks nothing of the file.
    std::uint64_t changeCount() const;
    // Looks whether another connection (another process, or the store's own committer of waiting
    // writes) has committed since the last look, moving changeCount() if so, and returns it. One
    // look at the file's change number (SQLite's data_version), no record read: a caller keeping
    // parsed values looks once a frame, not once a read.
    std::uint64_t lookForOtherWrites() const;
    // What the store has asked of its file so far: statements (record reads, writes and their
    // transactions) and, apart, looks for other writers. Lets tests check that a frame asks nothing.
    struct Queries {
        std::uint64_t statements = 0;
        std::uint64_t changeLooks = 0;
    };
    Queries queries() const;
    // Why the first set(), remove() or setAll() of this store's life failed to commit (one short
    // line); nullopt while every write has committed. It stays once set, so a caller can tell the
    // player that progress is not being saved even after later writes succeed again.
    std::optional<std::string> writeError() const;
    // Writes that failed to commit so far; lets a caller tell which stretch of play went unsaved.
    std::uint64_t failedWriteCount() const;

    // False when opened in memory, including the in-memory fallback of a failed openFile.
    bool persistent() const;
    // The store file; empty for an in-memory store.
    const std::filesystem::path& file() const;

    void setLog(Log& log);

private:
    struct Impl;
    explicit KeyValueStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ck

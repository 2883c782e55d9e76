// DataDirLock: one game at a time per data directory.
//
// Each game keeps its upgrade tracks in memory from start to end, so two games on one saved game
// would overwrite each other's purchases. A game therefore holds an exclusive flock on a lock file
// in its data directory for as long as it runs; the kernel drops the lock on any exit, a SIGKILL
// or a crash included, so a dead game never leaves its directory locked. The file holds the
// process id of the holder, for the message the next game gives. The prefs tool takes no lock: it
// is how saves are edited, and SQLite keeps its own writes whole.
#pragma once

#include <filesystem>

namespace app {

struct CommonOptions;

class DataDirLock {
public:
    // "<dataDir>/game.lock"
    static std::filesystem::path lockFile(const std::filesystem::path& dataDir);

    // Takes the lock on an existing data directory, without waiting. Throws std::runtime_error
    // "the saved game in D is in use by process N" when another game holds it, and UsageError
    // when the lock file cannot be opened.
    explicit DataDirLock(const std::filesystem::path& dataDir);
    // An empty lock (for runs that keep nothing).
    DataDirLock() = default;
    ~DataDirLock();
    DataDirLock(DataDirLock&& other) noexcept;
    DataDirLock& operator=(DataDirLock&& other) noexcept;
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The lock on the data directory the options name (created if missing); an empty lock for a run
// that keeps nothing. Throws as the constructor does.
DataDirLock lockDataDir(const CommonOptions& options);

}  // namespace app

// DataDirLock: one game at a time per data directory.
//
// Each game keeps its upgrade tracks in memory from start to end, so two games on one saved game
// would overwrite each other's purchases. A game therefore holds an exclusive flock on the data
// directory itself for as long as it runs. A lock on the directory cannot be turned off by a file
// in it (a lock file nobody may open would leave nothing to lock), and every game that can use
// the directory can open it for reading; one that cannot is refused rather than let run unlocked.
// The kernel drops the lock on any exit, a SIGKILL or a crash included, so a dead game never
// leaves its directory locked. The descriptor is close-on-exec, so a program the game starts
// never inherits the lock; a process forked without exec shares it, and the holder named to the
// next game is a living process whose descriptor holds the lock, never the dead one the kernel
// may still list as its taker, nor an id written down by a game that may be gone. The prefs tool
// takes no lock: it is how saves are edited, and SQLite keeps its own writes whole.
#pragma once

#include <filesystem>

namespace app {

struct Startup;

class DataDirLock {
public:
    // Takes the lock on an existing data directory, without waiting. Throws std::runtime_error
    // "the saved game in D is in use by process N" when another game holds it, and UsageError
    // when the lock cannot be taken.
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

// The lock on the start-up's data directory, which is made here if it is missing (the first thing
// a run creates); an empty lock for a run that keeps nothing. Throws UsageError when the
// directory cannot be made, else as the constructor does.
DataDirLock lockDataDir(const Startup& startup);

}  // namespace app

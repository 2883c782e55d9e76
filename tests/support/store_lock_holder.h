// Another process's write lock on a settings store, as a backup or the prefs tool in the middle
// of its write would hold it: BEGIN IMMEDIATE on a connection of its own, until release() or the
// end of the object.
#pragma once

#include <sqlite3.h>

#include <filesystem>

namespace ck::test {

class StoreLockHolder {
public:
    explicit StoreLockHolder(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return;
        sqlite3_busy_timeout(db_, 5000);
        held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~StoreLockHolder() {
        release();
        sqlite3_close(db_);
    }
    StoreLockHolder(const StoreLockHolder&) = delete;
    StoreLockHolder& operator=(const StoreLockHolder&) = delete;

    bool held() const { return held_; }
    void release() {
        if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        held_ = false;
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
};

}  // namespace ck::test

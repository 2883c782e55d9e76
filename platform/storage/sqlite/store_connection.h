// The settings store's SQLite connection: opening a file or memory database, checking it, laying
// out its tables (and bringing an older layout up to date) and preparing the fixed statements.
// Internal to platform/storage.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace ck {
class Log;
}  // namespace ck

namespace ck::store_connection {

struct DbClose {
    void operator()(sqlite3* db) const;
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* stmt) const;
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

// What a connection has run, counted as SQLite starts each statement: looks at the file's change
// number (`dataVersion`) apart from every other statement (record reads, writes, transactions).
struct StatementCounts {
    std::uint64_t statements = 0;
    std::uint64_t changeLooks = 0;
    const sqlite3_stmt* changeLook = nullptr;
};

// Two tables of the same shape: `prefs` holds the value in use of each key, `prefs_previous` the
// value it replaced, written in the same transaction. `checksum` is recordChecksum of the row's
// key and value; a row of `prefs` written by a build before checksums has none (NULL).
struct Connection {
    // Kept apart, so its address stays when the connection is moved; the count hook points at it.
    // Declared first, so it goes after the database.
    std::unique_ptr<StatementCounts> counts;
    Db db;
    Stmt get, getPrevious, set, setPrevious, remove, removePrevious, keys;
    // PRAGMA data_version: moves when another connection has committed since this one last looked.
    Stmt dataVersion;
};

enum class Outcome { Ok, Corrupt, Failed };

struct Attempt {
    Outcome outcome = Outcome::Failed;
    std::string reason;
    Connection connection;
};

// Runs one fixed statement to the end; `first` receives column 0 of the first row, if any.
int runFixed(sqlite3* db, const char* sql, std::string* first = nullptr);

// Opens `name` (":memory:" with inMemory), checks it, brings its layout to the current one and
// prepares the statements. Corrupt when the file is not a sound database.
Attempt openConnection(const std::string& name, bool inMemory, Log& log);

}  // namespace ck::store_connection

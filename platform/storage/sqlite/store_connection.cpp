// Opening and laying out the settings store's database.

#include "platform/storage/sqlite/store_connection.h"

#include <sqlite3.h>

#include <cstdlib>

#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"

namespace ck::store_connection {

void DbClose::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

void StmtFinalize::operator()(sqlite3_stmt* stmt) const {
    sqlite3_finalize(stmt);
}

namespace {

// How long a write waits for another process (say, the prefs tool) to finish its own write. Writes
// run on the main thread, so the wait stays well inside one frame (16 ms at 60 frames a second);
// a write that cannot get the lock in that time fails and says so rather than freezing the game.
constexpr int kBusyTimeoutMs = 4;
// Opening is not inside a frame: it waits its turn behind another writer.
constexpr int kOpenBusyTimeoutMs = 5000;

bool isCorruption(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

Attempt failure(int rc, sqlite3* db) {
    Attempt a;
    a.outcome = isCorruption(rc) ? Outcome::Corrupt : Outcome::Failed;
    a.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return a;
}

// Counts every statement the connection starts: lets tests check that a frame asks nothing.
int countStatement(unsigned /*event*/, void* context, void* statement, void* /*sql*/) {
    auto* counts = static_cast<StatementCounts*>(context);
    if (statement == counts->changeLook)
        ++counts->changeLooks;
    else
        ++counts->statements;
    return 0;
}

int prepare(sqlite3* db, const char* sql, Stmt& out) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    return rc;
}

}  // namespace

int runFixed(sqlite3* db, const char* sql, std::string* first) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Stmt stmt(raw);
    if (rc != SQLITE_OK) return rc;
    bool seenRow = false;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        if (first && !seenRow) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 0));
            *first = text ? text : "";
        }
        seenRow = true;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

Attempt openConnection(const std::string& name, bool inMemory, Log& log) {
    sqlite3* raw = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (inMemory) flags |= SQLITE_OPEN_MEMORY;
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) return failure(rc, db.get());
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kOpenBusyTimeoutMs);

    if ((rc = runFixed(db.get(), "PRAGMA journal_mode=WAL")) != SQLITE_OK) {
        return failure(rc, db.get());
    }
    // Durability: FULL syncs the log (or, without WAL, the journal and the file) at every commit,
    // so a commit that has returned survives a power cut, not only a killed process. Commits are
    // rare (purchases, level ends), so the sync is worth its cost (see bench/store_commit_bench).
    const char* synchronous = "PRAGMA synchronous=FULL";
    if ((rc = runFixed(db.get(), synchronous)) != SQLITE_OK) return failure(rc, db.get());

    std::string check;
    if ((rc = runFixed(db.get(), "PRAGMA quick_check", &check)) != SQLITE_OK) {
        return failure(rc, db.get());
    }
    if (check != "ok") {
        Attempt a;
        a.outcome = Outcome::Corrupt;
        a.reason = "integrity check: " + check;
        return a;
    }

    std::string versionText;
    if ((rc = runFixed(db.get(), "PRAGMA user_version", &versionText)) != SQLITE_OK) {
        return failure(rc, db.get());
    }
    const int version = std::atoi(versionText.c_str());
    if (version > KeyValueStore::kSchemaVersion) {
        log.warning("prefs store \"" + name + "\" was written by a newer version (layout " +
                    versionText + "); using it as it is");
    }
    rc = runFixed(db.get(),
                  "CREATE TABLE IF NOT EXISTS prefs ("
                  "key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL, checksum INTEGER) "
                  "WITHOUT ROWID");
    if (rc != SQLITE_OK) return failure(rc, db.get());
    // Layout 1 had no checksums: its values gain one at their next write.
    std::string hasChecksum;
    rc = runFixed(db.get(), "SELECT count(*) FROM pragma_table_info('prefs') WHERE name = 'checksum'",
                  &hasChecksum);
    if (rc != SQLITE_OK) return failure(rc, db.get());
    if (hasChecksum == "0" &&
        (rc = runFixed(db.get(), "ALTER TABLE prefs ADD COLUMN checksum INTEGER")) != SQLITE_OK) {
        return failure(rc, db.get());
    }
    rc = runFixed(db.get(),
                  "CREATE TABLE IF NOT EXISTS prefs_previous ("
                  "key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL, checksum INTEGER NOT NULL) "
                  "WITHOUT ROWID");
    if (rc != SQLITE_OK) return failure(rc, db.get());
    if (version < KeyValueStore::kSchemaVersion) {
        static_assert(KeyValueStore::kSchemaVersion == 2, "update the user_version statement");
        if ((rc = runFixed(db.get(), "PRAGMA user_version=2")) != SQLITE_OK) {
            return failure(rc, db.get());
        }
    }

    Attempt a;
    Connection& c = a.connection;
    struct Statement {
        const char* sql;
        Stmt* out;
    };
    const Statement statements[] = {
        {"SELECT value, checksum FROM prefs WHERE key = ?1", &c.get},
        {"SELECT value, checksum FROM prefs_previous WHERE key = ?1", &c.getPrevious},
        {"INSERT INTO prefs (key, value, checksum) VALUES (?1, ?2, ?3) ON CONFLICT (key) "
         "DO UPDATE SET value = excluded.value, checksum = excluded.checksum",
         &c.set},
        {"INSERT INTO prefs_previous (key, value, checksum) VALUES (?1, ?2, ?3) ON CONFLICT (key) "
         "DO UPDATE SET value = excluded.value, checksum = excluded.checksum",
         &c.setPrevious},
        {"DELETE FROM prefs WHERE key = ?1", &c.remove},
        {"DELETE FROM prefs_previous WHERE key = ?1", &c.removePrevious},
        {"SELECT key FROM prefs UNION SELECT key FROM prefs_previous ORDER BY key", &c.keys},
        {"PRAGMA data_version", &c.dataVersion},
    };
    for (const Statement& st : statements) {
        if ((rc = prepare(db.get(), st.sql, *st.out)) != SQLITE_OK) return failure(rc, db.get());
    }
    c.counts = std::make_unique<StatementCounts>();
    c.counts->changeLook = c.dataVersion.get();
    sqlite3_trace_v2(db.get(), SQLITE_TRACE_STMT, countStatement, c.counts.get());
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    c.db = std::move(db);
    a.outcome = Outcome::Ok;
    return a;
}


}  // namespace ck::store_connection

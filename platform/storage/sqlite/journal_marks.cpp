// The table of applied journal records.

#include "platform/storage/sqlite/journal_marks.h"

#include <sqlite3.h>

#include "platform/storage/sqlite/store_connection.h"

namespace ck::journal_marks {

namespace {

// A statement that fails to compile comes back null, so callers test it before binding.
store_connection::Stmt prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    return store_connection::Stmt(raw);
}

// An empty view may hold a null pointer, which SQLite would bind as NULL and match no row, hence
// the "" in its place.
bool bindName(sqlite3_stmt* stmt, std::string_view journal) {
    return sqlite3_bind_text64(stmt, 1, journal.data() ? journal.data() : "", journal.size(),
                               SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

}  // namespace

// commitWrite calls this after BEGIN IMMEDIATE, so no other connection can move the mark between
// this read and mark(). With a mark of 7, record 7 is skipped and record 8 is applied.
std::optional<std::uint64_t> applied(sqlite3* db, std::string_view journal) {
    // Made on first use rather than at opening, so opening a store that another process holds
    // never needs its write lock.
    if (store_connection::runFixed(db,
                                   "CREATE TABLE IF NOT EXISTS prefs_waiting_applied ("
                                   "journal TEXT PRIMARY KEY NOT NULL, seq INTEGER NOT NULL) "
                                   "WITHOUT ROWID") != SQLITE_OK)
        return std::nullopt;
    store_connection::Stmt stmt =
        prepare(db, "SELECT seq FROM prefs_waiting_applied WHERE journal = ?1");
    if (!stmt || !bindName(stmt.get(), journal)) return std::nullopt;
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE) return 0;
    if (rc != SQLITE_ROW) return std::nullopt;
    const sqlite3_int64 seq = sqlite3_column_int64(stmt.get(), 0);
    // A negative number cast to unsigned would be huge and make every record look applied, so it
    // reads as 0.
    return seq > 0 ? static_cast<std::uint64_t>(seq) : 0;
}

// Needs the table that applied() creates, and overwrites the old mark even with a lower number;
// commitWrite calls it only when seq is above the mark.
bool mark(sqlite3* db, std::string_view journal, std::uint64_t seq) {
    store_connection::Stmt stmt = prepare(
        db,
        "INSERT INTO prefs_waiting_applied (journal, seq) VALUES (?1, ?2) ON CONFLICT (journal) "
        "DO UPDATE SET seq = excluded.seq");
    return stmt && bindName(stmt.get(), journal) &&
           sqlite3_bind_int64(stmt.get(), 2, static_cast<sqlite3_int64>(seq)) == SQLITE_OK &&
           sqlite3_step(stmt.get()) == SQLITE_DONE;
}

// Does nothing inside an open transaction, because SQLite refuses a nested BEGIN.
void forget(sqlite3* db, std::string_view journal) {
    if (!db || store_connection::runFixed(db, "BEGIN IMMEDIATE") != SQLITE_OK) return;
    store_connection::Stmt stmt =
        prepare(db, "DELETE FROM prefs_waiting_applied WHERE journal = ?1");
    const bool ok =
        stmt && bindName(stmt.get(), journal) && sqlite3_step(stmt.get()) == SQLITE_DONE;
    // Released first, as SQLite refuses to commit while a writing statement is still running.
    stmt.reset();
    // No table yet (nothing was ever marked) fails the prepare: nothing to forget either way.
    store_connection::runFixed(db, ok ? "COMMIT" : "ROLLBACK");
}

}  // namespace ck::journal_marks

// KeyValueStore on SQLite: values and their previous versions, checksummed, fixed SQL with bound
// parameters.

#include "platform/storage/key_value_store.h"

#include <sqlite3.h>

#include <set>
#include <system_error>

#include "platform/device/log.h"
#include "platform/storage/record_checksum.h"
#include "platform/storage/store_connection.h"
#include "platform/storage/store_file.h"

namespace ck {

using namespace store_connection;

// Keeps string settings in two SQLite tables, one for the values in use and one for the values
// they replaced, and lets checksums decide which one a read returns. Opening tries the file, then
// a fresh file refilled with salvaged records, then memory. Writes run in setAll() or remove(),
// each as one immediate transaction that either commits or is reported. Reads go through
// readRow(), which grades a row, and read(), which chooses a version; find() and list() build on
// that. This struct holds the state they share: the connection with its prepared statements, the
// counters and the keys already warned about.
struct KeyValueStore::Impl {
    Log* log = nullptr;
    std::filesystem::path file;
    std::uint64_t writes = 0;
    std::optional<std::string> writeError;
    std::uint64_t failedWrites = 0;
    Connection connection;
    // Keys whose damage has been reported, so a record read many times warns once.
    mutable std::set<std::string, std::less<>> reportedDamage;

    // Null when even the in-memory database could not be opened, so callers test it before they
    // use the connection or its statements.
    sqlite3* db() const { return connection.db.get(); }

    void reportError(std::string_view what) const { log->error(describe(what)); }

    // A write that did not commit: logged, and the first one is kept for writeError().
    void reportWriteError(std::string_view what) {
        // sqlite3_errmsg() describes the latest failed call on the connection, so the text must be
        // built before any other SQLite call is made.
        std::string text = describe(what);
        log->error(text);
        ++failedWrites;
        if (!writeError) writeError = std::move(text);
    }

    void reportDamage(std::string_view key, const std::string& text) const {
        // insert() reports true only for a key not yet in the set. Keys are never taken out, so a
        // key warns once in the life of the store, even if it is rewritten and damaged again.
        if (reportedDamage.insert(std::string(key)).second) log->warning(text);
    }

private:
    std::string describe(std::string_view what) const {
        std::string text(what);
        text += ": ";
        text += db() ? sqlite3_errmsg(db()) : "no store is open";
        return text;
    }
};

namespace {

// Binds `text` for one use of a statement; the statement is reset when the scope ends, while the
// bound text is still alive.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    // The reset ends the statement's read or write and makes it ready to be bound again. Clearing
    // the bindings then drops the pointers to the caller's text, which may not live much longer.
    ~StatementUse() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // A copy would reset the same shared statement a second time, possibly in the middle of its
    // next use.
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    bool bind(int index, std::string_view text) {
        // An empty view may have a null data pointer, which SQLite would bind as NULL.
        const char* data = text.data() ? text.data() : "";
        // SQLITE_STATIC means SQLite does not copy the text, so it must stay alive and unchanged
        // until this object is destroyed. The explicit length means the text needs no terminating
        // zero.
        return sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
               SQLITE_OK;
    }
    bool bind(int index, std::int64_t value) {
        return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
    }
    int step() { return sqlite3_step(stmt_); }
    std::string column(int index) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        // The size is asked for after the text, because sqlite3_column_text() may convert the
        // value and the count must be that of the converted bytes. The result is copied since the
        // pointer does not survive the next step or reset.
        const int size = sqlite3_column_bytes(stmt_, index);
        return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
    }
    bool isNull(int index) const { return sqlite3_column_type(stmt_, index) == SQLITE_NULL; }
    std::int64_t integer(int index) const { return sqlite3_column_int64(stmt_, index); }

private:
    sqlite3_stmt* stmt_;
};

std::string inQuotes(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// One row of either table, as read.
struct Row {
    // Absent means there is no such row. Unchecked is a row whose checksum is NULL, as left by
    // layout 1. Damaged is a row that was read but does not match its checksum, while Unreadable
    // means SQLite itself failed and nothing is known about the row.
    enum class State { Absent, Sound, Unchecked, Damaged, Unreadable } state = State::Absent;
    std::string value;
};

Row readRow(sqlite3_stmt* stmt, std::string_view key) {
    StatementUse use(stmt);
    Row row;
    if (!use.bind(1, key)) {
        row.state = Row::State::Unreadable;
        return row;
    }
    // The key is the primary key of both tables, so there is at most one row and a single step is
    // enough.
    const int rc = use.step();
    if (rc == SQLITE_DONE) return row;
    if (rc != SQLITE_ROW) {
        row.state = Row::State::Unreadable;
        return row;
    }
    row.value = use.column(0);
    if (use.isNull(1)) {
        row.state = Row::State::Unchecked;
    } else {
        // The key takes part in the checksum, so a sound value found under an altered key counts
        // as damaged too.
        row.state = use.integer(1) == recordChecksum(key, row.value) ? Row::State::Sound
                                                                      : Row::State::Damaged;
    }
    return row;
}

// Unchecked rows are accepted because a missing checksum is no sign of damage; otherwise all
// values from layout 1 would be lost on upgrade.
bool good(const Row& row) {
    return row.state == Row::State::Sound || row.state == Row::State::Unchecked;
}

bool writeRow(sqlite3_stmt* stmt, std::string_view key, std::string_view value) {
    StatementUse use(stmt);
    // The checksum is always computed afresh, so an Unchecked value gains one when it is copied to
    // the previous table, where the column may not be NULL.
    return use.bind(1, key) && use.bind(2, value) && use.bind(3, recordChecksum(key, value)) &&
           use.step() == SQLITE_DONE;
}

bool removeRow(sqlite3_stmt* stmt, std::string_view key) {
    StatementUse use(stmt);
    // A DELETE that matches no row also ends in SQLITE_DONE, so removing an absent key succeeds.
    return use.bind(1, key) && use.step() == SQLITE_DONE;
}

// Stores one value inside the open transaction: the sound value it replaces becomes the previous
// version; a damaged one is not kept as such, so the previous version stays the last good one.
bool storeOne(const Connection& c, std::string_view key, std::string_view value) {
    const Row current = readRow(c.get.get(), key);
    // Going on here would overwrite a value that may be intact without first keeping it as the
    // previous version.
    if (current.state == Row::State::Unreadable) return false;
    // With "1" in use, storing "2" leaves previous "1". If "2" is then damaged, storing "3" skips
    // this copy and previous stays "1". An absent row skips it as well.
    if (good(current) && !writeRow(c.setPrevious.get(), key, current.value)) return false;
    return writeRow(c.set.get(), key, value);
}

}  // namespace

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
KeyValueStore::~KeyValueStore() = default;

std::filesystem::path KeyValueStore::defaultFile(const std::filesystem::path& dataDir) {
    return dataDir / "prefs.sqlite";
}

std::unique_ptr<KeyValueStore> KeyValueStore::openInMemory(Log& log) {
    auto impl = std::make_unique<Impl>();
    impl->log = &log;
    Attempt a = openConnection(":memory:", true, log);
    if (a.outcome == Outcome::Ok) {
        // On failure the connection stays default-constructed, and its null database is what the
        // other methods test for.
        impl->connection = std::move(a.connection);
    } else {
        // Left without a database, every read gives its fallback and every write is refused.
        log.error("could not open an in-memory prefs store (" + a.reason + ")");
    }
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

namespace {

// Writes the records salvaged from a damaged file into the fresh store that replaces it, in one
// transaction. Returns how many were written.
std::size_t restoreSalvaged(const Connection& c,
                            const std::vector<store_file::SalvagedRecord>& records) {
    sqlite3* db = c.db.get();
    if (records.empty() || runFixed(db, "BEGIN IMMEDIATE") != SQLITE_OK) return 0;
    for (const auto& r : records) {
        // Each record returns to the table it came from, so a salvaged previous version does not
        // become the value in use.
        if (!writeRow(r.previous ? c.setPrevious.get() : c.set.get(), r.key, r.value)) {
            // One failed record undoes them all, so the returned count is either every record or
            // 0.
            runFixed(db, "ROLLBACK");
            return 0;
        }
    }
    return runFixed(db, "COMMIT") == SQLITE_OK ? records.size() : 0;
}

}  // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::openFile(const std::filesystem::path& file,
                                                       Log& log) {
    const std::string name = file.string();
    // The fallback store has an empty file path, which is how persistent() and file() show callers
    // that nothing is being saved.
    auto inMemoryInstead = [&](const std::string& why) {
        log.error("could not open prefs store \"" + name + "\" (" + why +
                  "); settings are kept in memory for this run only");
        return openInMemory(log);
    };
    if (file.empty()) return inMemoryInstead("no file name");

    std::error_code ec;
    // A bare name such as "prefs.sqlite" has no parent path, and there is no directory to create
    // for it.
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) return inMemoryInstead("cannot create its directory: " + ec.message());
    }

    Attempt a;
    if (store_file::looksLikeDatabase(file)) {
        a = openConnection(name, false, log);
    } else {
        // A file that does not pass the test takes the same path as a corrupt database, without
        // being opened as one first.
        a.outcome = Outcome::Corrupt;
        a.reason = "not an SQLite database";
    }
    std::vector<store_file::SalvagedRecord> salvaged;
    if (a.outcome == Outcome::Corrupt) {
        // Copied out because the next line clears the attempt, and the reason is still needed for
        // the messages below.
        const std::string reason = a.reason;
        a = Attempt{};  // closes the damaged file before it is read again and renamed
        // Records whose checksum still holds are carried over; the rest stays in the file aside.
        salvaged = store_file::salvage(file);
        std::string error;
        const std::filesystem::path aside = store_file::moveAside(file, error);
        if (aside.empty()) {
            return inMemoryInstead("it is unreadable (" + reason +
                                   ") and could not be moved aside: " + error);
        }
        // The name is free now, so this open creates a new, empty database there.
        a = openConnection(name, false, log);
        const std::size_t restored =
            a.outcome == Outcome::Ok ? restoreSalvaged(a.connection, salvaged) : 0;
        log.warning("prefs store \"" + name + "\" is unreadable (" + reason +
                    "); moved it aside to \"" + aside.string() + "\" and started a fresh store" +
                    (restored ? " with the " + std::to_string(restored) +
                                    " sound records read back from it"
                              : std::string()));
    }
    // A first open that failed for a reason other than corruption also ends here, with the file
    // left where it is.
    if (a.outcome != Outcome::Ok) return inMemoryInstead(a.reason);

    auto impl = std::make_unique<Impl>();
    impl->log = &log;
    impl->file = file;
    impl->connection = std::move(a.connection);
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

KeyValueStore::Stored KeyValueStore::read(std::string_view key) const {
    Stored out;
    if (!impl_->db()) return out;
    const Connection& c = impl_->connection;
    Row current = readRow(c.get.get(), key);
    // An SQLite error says nothing about the stored value, so the older version is not offered in
    // its place; the key reads as Absent and the error is logged.
    if (current.state == Row::State::Unreadable) {
        impl_->reportError("could not read the setting " + inQuotes(key));
        return out;
    }
    if (good(current)) {
        out.state = StoredState::Current;
        out.text = std::move(current.value);
        return out;
    }
    // Reached when the value in use is damaged or its row is missing, so a key that was never
    // stored costs this second lookup as well.
    Row previous = readRow(c.getPrevious.get(), key);
    const bool damaged = current.state == Row::State::Damaged;
    // Only Sound will do, as this table's checksum column is NOT NULL.
    if (previous.state == Row::State::Sound) {
        impl_->reportDamage(key, "the stored " + inQuotes(key) +
                                     (damaged ? " fails its checksum" : " is missing") +
                                     "; using its previous version");
        out.state = StoredState::Previous;
        out.text = std::move(previous.value);
        return out;
    }
    if (damaged) {
        impl_->reportDamage(key, "the stored " + inQuotes(key) +
                                     " fails its checksum and has no sound previous version");
        out.state = StoredState::Damaged;
        out.text = std::move(current.value);
    }
    return out;
}

std::optional<std::string> KeyValueStore::find(std::string_view key) const {
    Stored stored = read(key);
    // Damaged text is held back here; only a caller of read() gets to see it.
    if (stored.state == StoredState::Current || stored.state == StoredState::Previous) {
        return std::move(stored.text);
    }
    return std::nullopt;
}

bool KeyValueStore::set(std::string_view key, std::string_view value) {
    return setAll({{std::string(key), std::string(value)}});
}

bool KeyValueStore::setAll(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string what = entries.size() == 1 ? "could not store the setting" : "could not store the settings";
    for (const auto& [key, value] : entries) what += " " + inQuotes(key);
    sqlite3* db = impl_->db();
    // BEGIN IMMEDIATE takes the write lock at once, so any wait for another process happens here,
    // and the value storeOne() reads cannot be changed by others before it is replaced.
    if (!db || runFixed(db, "BEGIN IMMEDIATE") != SQLITE_OK) {
        impl_->reportWriteError(what);
        return false;
    }
    bool stored = true;
    for (const auto& [key, value] : entries) {
        // Entries are applied in order. If a key appears twice, as "1" and then "2", "2" ends up
        // in use and "1" becomes its previous version.
        if (!(stored = storeOne(impl_->connection, key, value))) break;
    }
    if (!stored || runFixed(db, "COMMIT") != SQLITE_OK) {
        impl_->reportWriteError(what);  // before the rollback replaces the error message
        // Some errors make SQLite roll back by itself. Autocommit is on again in that case, and a
        // second ROLLBACK would only fail.
        if (!sqlite3_get_autocommit(db)) runFixed(db, "ROLLBACK");
        return false;
    }
    // Counts transactions, not entries: storing three settings in one call adds 1.
    ++impl_->writes;
    return true;
}

bool KeyValueStore::remove(std::string_view key) {
    const std::string what = "could not delete the setting " + inQuotes(key);
    sqlite3* db = impl_->db();
    if (!db || runFixed(db, "BEGIN IMMEDIATE") != SQLITE_OK) {
        impl_->reportWriteError(what);
        return false;
    }
    // The previous version goes too: a deleted setting must not come back as its old value.
    const Connection& c = impl_->connection;
    // Both deletes share the transaction, so a failure between them cannot leave only the previous
    // version behind, which read() would then return.
    if (!removeRow(c.remove.get(), key) || !removeRow(c.removePrevious.get(), key) ||
        runFixed(db, "COMMIT") != SQLITE_OK) {
        impl_->reportWriteError(what);
        if (!sqlite3_get_autocommit(db)) runFixed(db, "ROLLBACK");
        return false;
    }
    ++impl_->writes;
    return true;
}

std::vector<std::pair<std::string, std::string>> KeyValueStore::list() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!impl_->db()) return out;
    std::vector<std::string> keys;
    {
        // The query joins the keys of both tables, so a setting whose row is gone but whose
        // previous version remains is still listed. The scope ends the query before find() is
        // called for each key.
        StatementUse use(impl_->connection.keys.get());
        int rc;
        while ((rc = use.step()) == SQLITE_ROW) keys.push_back(use.column(0));
        // The error is logged and the keys gathered so far are still used, so the list may be
        // partial.
        if (rc != SQLITE_DONE) impl_->reportError("could not list the settings");
    }
    for (std::string& key : keys) {
        // Keys with nothing sound to read are left out. The key is moved only after find() has
        // finished with its view of it.
        if (std::optional<std::string> value = find(key)) {
            out.emplace_back(std::move(key), std::move(*value));
        }
    }
    return out;
}

std::uint64_t KeyValueStore::writeCount() const {
    return impl_->writes;
}

std::uint64_t KeyValueStore::failedWriteCount() const {
    return impl_->failedWrites;
}

std::optional<std::string> KeyValueStore::writeError() const {
    return impl_->writeError;
}

bool KeyValueStore::persistent() const {
    // The database test comes with the file test because a store with no open database saves
    // nothing, whatever its path.
    return impl_->db() && !impl_->file.empty();
}

const std::filesystem::path& KeyValueStore::file() const {
    return impl_->file;
}

void KeyValueStore::setLog(Log& log) {
    impl_->log = &log;
}

}  // namespace ck

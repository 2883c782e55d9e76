// KeyValueStore on SQLite: values and their previous versions, checksummed, fixed SQL with bound
// parameters.

#include "platform/storage/key_value_store.h"

#include <sqlite3.h>

#include <set>
#include <system_error>

#include "platform/device/log.h"
#include "platform/storage/sqlite/journal_marks.h"
#include "platform/storage/sqlite/record_checksum.h"
#include "platform/storage/sqlite/store_connection.h"
#include "platform/storage/sqlite/store_file.h"
#include "platform/storage/sqlite/store_write_queue.h"
#include "platform/storage/sqlite/waiting_journal.h"

namespace ck {

using namespace store_connection;
using store_writes::Commit;
using store_writes::CommitResult;
using store_writes::Write;

struct KeyValueStore::Impl {
    Log* log = nullptr;
    std::filesystem::path file;
    // Commits of other connections seen by lookForOtherWrites() (changeCount()'s other part is
    // the writer's), against the file's change number as last looked at.
    mutable std::uint64_t otherChanges = 0;
    mutable std::int64_t dataVersion = 0;
    Connection connection;
    // Every write goes through it: committed at once, or (the store being busy) journalled and
    // committed in order as soon as it is free.
    std::unique_ptr<store_writes::WriteQueue> writer;
    // Keys whose damage has been reported, so a record read many times warns once.
    mutable std::set<std::string, std::less<>> reportedDamage;

    sqlite3* db() const { return connection.db.get(); }

    void reportError(std::string_view what) const { log->error(describe(what)); }

    bool write(Write w) { return writer->write(std::move(w), connection); }

    // The file's change number, nullopt when it could not be read.
    std::optional<std::int64_t> readDataVersion() const;

    void reportDamage(std::string_view key, const std::string& text) const {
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
    ~StatementUse() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

    bool bind(int index, std::string_view text) {
        // An empty view may have a null data pointer, which SQLite would bind as NULL.
        const char* data = text.data() ? text.data() : "";
        return sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_STATIC, SQLITE_UTF8) ==
               SQLITE_OK;
    }
    bool bind(int index, std::int64_t value) {
        return sqlite3_bind_int64(stmt_, index, value) == SQLITE_OK;
    }
    int step() { return sqlite3_step(stmt_); }
    std::string column(int index) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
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
        row.state = use.integer(1) == recordChecksum(key, row.value) ? Row::State::Sound
                                                                      : Row::State::Damaged;
    }
    return row;
}

bool good(const Row& row) {
    return row.state == Row::State::Sound || row.state == Row::State::Unchecked;
}

bool writeRow(sqlite3_stmt* stmt, std::string_view key, std::string_view value) {
    StatementUse use(stmt);
    return use.bind(1, key) && use.bind(2, value) && use.bind(3, recordChecksum(key, value)) &&
           use.step() == SQLITE_DONE;
}

bool removeRow(sqlite3_stmt* stmt, std::string_view key) {
    StatementUse use(stmt);
    return use.bind(1, key) && use.step() == SQLITE_DONE;
}

// Stores one value inside the open transaction: the sound value it replaces becomes the previous
// version; a damaged one is not kept as such, so the previous version stays the last good one.
bool storeOne(const Connection& c, std::string_view key, std::string_view value) {
    const Row current = readRow(c.get.get(), key);
    if (current.state == Row::State::Unreadable) return false;
    if (good(current) && !writeRow(c.setPrevious.get(), key, current.value)) return false;
    return writeRow(c.set.get(), key, value);
}

// One write as one transaction. Busy when another connection held the store's write lock longer
// than the connection waits for it.
CommitResult commitWrite(const Connection& c, const Write& w) {
    sqlite3* db = c.db.get();
    if (!db) return {Commit::Refused, "no store is open"};
    bool ok = runFixed(db, "BEGIN IMMEDIATE") == SQLITE_OK;
    if (ok && w.journal) {
        // A write kept in a journal is applied once: the store notes its number with it.
        const std::optional<std::uint64_t> applied = journal_marks::applied(db, w.journal->name);
        ok = applied.has_value();
        if (ok && *applied >= w.seq) {
            if (runFixed(db, "COMMIT") == SQLITE_OK) return {Commit::Done, {}};
            ok = false;
        }
        ok = ok && journal_marks::mark(db, w.journal->name, w.seq);
    }
    if (ok && w.remove) {
        // The previous version goes too: a deleted setting must not come back as its old value.
        const std::string& key = w.entries.front().first;
        ok = removeRow(c.remove.get(), key) && removeRow(c.removePrevious.get(), key);
    } else {
        for (const auto& [key, value] : w.entries) {
            if (!ok) break;
            ok = storeOne(c, key, value);
        }
    }
    if (ok && runFixed(db, "COMMIT") == SQLITE_OK) return {Commit::Done, {}};
    CommitResult r;
    r.state = (sqlite3_errcode(db) & 0xff) == SQLITE_BUSY ? Commit::Busy : Commit::Refused;
    r.why = sqlite3_errmsg(db);  // before the rollback replaces it
    if (!sqlite3_get_autocommit(db)) runFixed(db, "ROLLBACK");
    return r;
}

}  // namespace

std::optional<std::int64_t> KeyValueStore::Impl::readDataVersion() const {
    StatementUse use(connection.dataVersion.get());
    if (use.step() != SQLITE_ROW) return std::nullopt;
    return use.integer(0);
}

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
KeyValueStore::~KeyValueStore() = default;

std::filesystem::path KeyValueStore::defaultFile(const std::filesystem::path& dataDir) {
    return dataDir / "prefs.sqlite";
}

std::unique_ptr<KeyValueStore> KeyValueStore::openInMemory(Log& log) {
    auto impl = std::make_unique<Impl>();
    impl->log = &log;
    impl->writer = std::make_unique<store_writes::WriteQueue>(std::filesystem::path(),
                                                              commitWrite, log);
    Attempt a = openConnection(":memory:", true, log);
    if (a.outcome == Outcome::Ok) {
        impl->connection = std::move(a.connection);
    } else {
        // Left without a database, every read gives its fallback and every write is refused.
        log.error("could not open an in-memory prefs store (" + a.reason + ")");
    }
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
        if (!writeRow(r.previous ? c.setPrevious.get() : c.set.get(), r.key, r.value)) {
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
    auto inMemoryInstead = [&](const std::string& why) {
        log.error("could not open prefs store \"" + name + "\" (" + why +
                  "); settings are kept in memory for this run only");
        return openInMemory(log);
    };
    if (file.empty()) return inMemoryInstead("no file name");

    std::error_code ec;
    if (file.has_parent_path()) {
        std::filesystem::create_directories(file.parent_path(), ec);
        if (ec) return inMemoryInstead("cannot create its directory: " + ec.message());
    }

    Attempt a;
    if (store_file::looksLikeDatabase(file)) {
        a = openConnection(name, false, log);
    } else {
        a.outcome = Outcome::Corrupt;
        a.reason = "not an SQLite database";
    }
    std::vector<store_file::SalvagedRecord> salvaged;
    if (a.outcome == Outcome::Corrupt) {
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
        a = openConnection(name, false, log);
        const std::size_t restored =
            a.outcome == Outcome::Ok ? restoreSalvaged(a.connection, salvaged) : 0;
        log.warning("prefs store \"" + name + "\" is unreadable (" + reason +
                    "); moved it aside to \"" + aside.string() + "\" and started a fresh store" +
                    (restored ? " with the " + std::to_string(restored) +
                                    " sound records read back from it"
                              : std::string()));
    }
    if (a.outcome != Outcome::Ok) return inMemoryInstead(a.reason);

    auto impl = std::make_unique<Impl>();
    impl->log = &log;
    impl->file = file;
    impl->connection = std::move(a.connection);
    impl->writer = std::make_unique<store_writes::WriteQueue>(file, commitWrite, log);
    // What a process that ended left waiting goes first, before anything this one reads or
    // writes; a store kept busy meanwhile takes it later, off the frames like any waiting write.
    std::vector<waiting_journal::Orphan> orphans = waiting_journal::Orphans::take(file, log);
    if (!orphans.empty()) {
        for (waiting_journal::Orphan& orphan : orphans) impl->writer->adopt(std::move(orphan));
        impl->writer->flush(kOpeningPatience);
    }
    // What other connections commit from here on moves changeCount(), the committer's too.
    impl->dataVersion = impl->readDataVersion().value_or(0);
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

KeyValueStore::Stored KeyValueStore::read(std::string_view key) const {
    Stored out;
    if (!impl_->db()) return out;
    // A write still waiting for the store is the value in use.
    if (std::optional<std::optional<std::string>> w = impl_->writer->latest(key)) {
        if (*w) {
            out.state = StoredState::Current;
            out.text = std::move(**w);
        }
        return out;
    }
    const Connection& c = impl_->connection;
    Row current = readRow(c.get.get(), key);
    if (current.state == Row::State::Unreadable) {
        impl_->reportError("could not read the setting " + inQuotes(key));
        return out;
    }
    if (good(current)) {
        out.state = StoredState::Current;
        out.text = std::move(current.value);
        return out;
    }
    Row previous = readRow(c.getPrevious.get(), key);
    const bool damaged = current.state == Row::State::Damaged;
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
    if (stored.state == StoredState::Current || stored.state == StoredState::Previous) {
        return std::move(stored.text);
    }
    return std::nullopt;
}

bool KeyValueStore::set(std::string_view key, std::string_view value) {
    return setAll({{std::string(key), std::string(value)}});
}

bool KeyValueStore::setAll(const std::vector<std::pair<std::string, std::string>>& entries) {
    Write w;
    w.what = entries.size() == 1 ? "could not store the setting" : "could not store the settings";
    for (const auto& [key, value] : entries) w.what += " " + inQuotes(key);
    w.entries = entries;
    return impl_->write(std::move(w));
}

bool KeyValueStore::remove(std::string_view key) {
    Write w;
    w.what = "could not delete the setting " + inQuotes(key);
    w.entries.emplace_back(std::string(key), std::string());
    w.remove = true;
    return impl_->write(std::move(w));
}

bool KeyValueStore::flush(std::chrono::milliseconds patience) {
    return impl_->writer->flush(patience);
}

std::size_t KeyValueStore::waitingWrites() const {
    return impl_->writer->waiting();
}

std::optional<double> KeyValueStore::waitingSeconds() const {
    const auto since = impl_->writer->oldestSince();
    if (!since) return std::nullopt;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - *since).count();
}

std::vector<std::pair<std::string, std::string>> KeyValueStore::list() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!impl_->db()) return out;
    std::set<std::string> keys;
    for (std::string& key : impl_->writer->keys()) keys.insert(std::move(key));
    {
        StatementUse use(impl_->connection.keys.get());
        int rc;
        while ((rc = use.step()) == SQLITE_ROW) keys.insert(use.column(0));
        if (rc != SQLITE_DONE) impl_->reportError("could not list the settings");
    }
    for (const std::string& key : keys) {
        if (std::optional<std::string> value = find(key)) {
            out.emplace_back(key, std::move(*value));
        }
    }
    return out;
}

std::uint64_t KeyValueStore::writeCount() const {
    return impl_->writer->committed();
}

std::uint64_t KeyValueStore::changeCount() const {
    return impl_->writer->changes() + impl_->otherChanges;
}

std::uint64_t KeyValueStore::lookForOtherWrites() const {
    // Nothing else can write to a store in memory.
    if (!impl_->db() || impl_->file.empty()) return changeCount();
    const std::optional<std::int64_t> version = impl_->readDataVersion();
    // Not known to be unchanged counts as changed: the caller reads again, as it would anyway.
    if (!version || *version != impl_->dataVersion) {
        ++impl_->otherChanges;
        if (version) impl_->dataVersion = *version;
    }
    return changeCount();
}

KeyValueStore::Queries KeyValueStore::queries() const {
    const store_connection::StatementCounts* counts = impl_->connection.counts.get();
    return counts ? Queries{counts->statements, counts->changeLooks} : Queries{};
}

std::uint64_t KeyValueStore::failedWriteCount() const {
    return impl_->writer->refused();
}

std::optional<std::string> KeyValueStore::writeError() const {
    return impl_->writer->firstError();
}

bool KeyValueStore::persistent() const {
    return impl_->db() && !impl_->file.empty();
}

const std::filesystem::path& KeyValueStore::file() const {
    return impl_->file;
}

void KeyValueStore::setLog(Log& log) {
    impl_->log = &log;
    impl_->writer->setLog(log);
}

}  // namespace ck

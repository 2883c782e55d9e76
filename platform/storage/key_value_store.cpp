// KeyValueStore on SQLite: one table of text keys and values, fixed SQL with bound parameters.

#include "platform/storage/key_value_store.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#include "platform/device/log.h"

namespace ck {

namespace {

// How long a write waits for another process (say, the prefs tool) to finish its own write.
constexpr int kBusyTimeoutMs = 2000;

struct DbClose {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StmtFinalize {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Db = std::unique_ptr<sqlite3, DbClose>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalize>;

struct Connection {
    Db db;
    Stmt get, set, remove, list;
};

enum class Outcome { Ok, Corrupt, Failed };

struct Attempt {
    Outcome outcome = Outcome::Failed;
    std::string reason;
    Connection connection;
};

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

// Runs one fixed statement to the end; `first` receives column 0 of the first row, if any.
int runFixed(sqlite3* db, const char* sql, std::string* first = nullptr) {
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

int prepare(sqlite3* db, const char* sql, Stmt& out) {
    sqlite3_stmt* raw = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    out.reset(raw);
    return rc;
}

Attempt openConnection(const std::string& name, bool inMemory, Log& log) {
    sqlite3* raw = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (inMemory) flags |= SQLITE_OPEN_MEMORY;
    int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) return failure(rc, db.get());
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

    std::string mode;
    if ((rc = runFixed(db.get(), "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) {
        return failure(rc, db.get());
    }
    // Durability: in WAL mode a commit has written its frames to the log file before it returns;
    // only the fsync is left to the next checkpoint. A killed process (SIGKILL, crash) therefore
    // never loses a committed value, the kernel still writes the pages out. Only a power cut can
    // roll back the newest commits, and even then the file stays consistent. That trade keeps an
    // fsync off the frame loop at every save. Without WAL (a file system that cannot share
    // memory), FULL is needed for the same guarantee.
    const char* synchronous =
        mode == "wal" ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL";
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
                  "key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID");
    if (rc != SQLITE_OK) return failure(rc, db.get());
    if (version == 0) {
        static_assert(KeyValueStore::kSchemaVersion == 1, "update the user_version statement");
        if ((rc = runFixed(db.get(), "PRAGMA user_version=1")) != SQLITE_OK) {
            return failure(rc, db.get());
        }
    }

    Attempt a;
    Connection& c = a.connection;
    if ((rc = prepare(db.get(), "SELECT value FROM prefs WHERE key = ?1", c.get)) != SQLITE_OK ||
        (rc = prepare(db.get(),
                      "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                      "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                      c.set)) != SQLITE_OK ||
        (rc = prepare(db.get(), "DELETE FROM prefs WHERE key = ?1", c.remove)) != SQLITE_OK ||
        (rc = prepare(db.get(), "SELECT key, value FROM prefs ORDER BY key", c.list)) !=
            SQLITE_OK) {
        return failure(rc, db.get());
    }
    c.db = std::move(db);
    a.outcome = Outcome::Ok;
    return a;
}

// SQLite itself decides that a file is not a database only after it has opened it, and closing
// that connection deletes the write-ahead log next to it, which may hold the newest values of a
// store whose header alone is damaged. Looking at the header first keeps that log for recovery.
// Returns false only for a non-empty file that does not start with the SQLite header; an empty
// file is a new store and an unreadable one is left for SQLite to report.
bool looksLikeDatabase(const std::filesystem::path& file) {
    static constexpr char kHeader[] = "SQLite format 3";  // 16 bytes with the terminating zero
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec || size == 0) return true;
    std::ifstream in(file, std::ios::binary);
    if (!in) return true;
    char head[sizeof kHeader] = {};
    in.read(head, sizeof head);
    return in.gcount() == sizeof head && std::memcmp(head, kHeader, sizeof head) == 0;
}

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

std::filesystem::path withSuffix(const std::filesystem::path& p, std::string_view suffix) {
    std::filesystem::path out = p;
    out += suffix;
    return out;
}

// Renames the unreadable file (and the journals that belong to it, which would otherwise be
// replayed into the fresh store) to a free "<file>.corrupt-<UTC time>" name. Returns that name,
// or an empty path with `error` set.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path base = withSuffix(file, ".corrupt-" + utcStamp());
    fs::path aside = base;
    std::error_code ec;
    for (int n = 2; fs::exists(aside, ec) || fs::exists(withSuffix(aside, "-wal"), ec); ++n) {
        aside = withSuffix(base, "-" + std::to_string(n));
    }
    fs::rename(file, aside, ec);
    if (ec) {
        error = ec.message();
        return {};
    }
    for (const char* journal : {"-wal", "-journal"}) {
        const fs::path from = withSuffix(file, journal);
        if (!fs::exists(from, ec)) continue;
        fs::rename(from, withSuffix(aside, journal), ec);
        if (ec && !fs::remove(from, ec)) {
            error = "cannot move or remove " + from.string();
            return {};
        }
    }
    fs::remove(withSuffix(file, "-shm"), ec);  // derived from the wal; rebuilt on open
    return aside;
}

}  // namespace

struct KeyValueStore::Impl {
    Log* log = nullptr;
    std::filesystem::path file;
    std::uint64_t writes = 0;
    Connection connection;

    sqlite3* db() const { return connection.db.get(); }

    void reportError(std::string_view what) const {
        std::string text(what);
        text += ": ";
        text += db() ? sqlite3_errmsg(db()) : "no store is open";
        log->error(text);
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
    int step() { return sqlite3_step(stmt_); }
    std::string column(int index) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
        const int size = sqlite3_column_bytes(stmt_, index);
        return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
    }

private:
    sqlite3_stmt* stmt_;
};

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
        impl->connection = std::move(a.connection);
    } else {
        // Left without a database, every read gives its fallback and every write is refused.
        log.error("could not open an in-memory prefs store (" + a.reason + ")");
    }
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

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
    if (looksLikeDatabase(file)) {
        a = openConnection(name, false, log);
    } else {
        a.outcome = Outcome::Corrupt;
        a.reason = "not an SQLite database";
    }
    if (a.outcome == Outcome::Corrupt) {
        const std::string reason = a.reason;
        a = Attempt{};  // closes the damaged file before it is renamed
        std::string error;
        const std::filesystem::path aside = moveAside(file, error);
        if (aside.empty()) {
            return inMemoryInstead("it is unreadable (" + reason +
                                   ") and could not be moved aside: " + error);
        }
        log.warning("prefs store \"" + name + "\" is unreadable (" + reason +
                    "); moved it aside to \"" + aside.string() + "\" and started a fresh store");
        a = openConnection(name, false, log);
    }
    if (a.outcome != Outcome::Ok) return inMemoryInstead(a.reason);

    auto impl = std::make_unique<Impl>();
    impl->log = &log;
    impl->file = file;
    impl->connection = std::move(a.connection);
    return std::unique_ptr<KeyValueStore>(new KeyValueStore(std::move(impl)));
}

std::optional<std::string> KeyValueStore::find(std::string_view key) const {
    if (!impl_->db()) return std::nullopt;
    StatementUse use(impl_->connection.get.get());
    if (!use.bind(1, key)) {
        impl_->reportError("could not read a setting");
        return std::nullopt;
    }
    const int rc = use.step();
    if (rc == SQLITE_ROW) return use.column(0);
    if (rc != SQLITE_DONE)
        impl_->reportError("could not read the setting \"" + std::string(key) + "\"");
    return std::nullopt;
}

bool KeyValueStore::set(std::string_view key, std::string_view value) {
    const std::string what = "could not store the setting \"" + std::string(key) + "\"";
    if (!impl_->db()) {
        impl_->reportError(what);
        return false;
    }
    StatementUse use(impl_->connection.set.get());
    // Autocommit: the statement is its own transaction, committed when step() is done.
    if (!use.bind(1, key) || !use.bind(2, value) || use.step() != SQLITE_DONE) {
        impl_->reportError(what);
        return false;
    }
    ++impl_->writes;
    return true;
}

void KeyValueStore::remove(std::string_view key) {
    const std::string what = "could not delete the setting \"" + std::string(key) + "\"";
    if (!impl_->db()) {
        impl_->reportError(what);
        return;
    }
    StatementUse use(impl_->connection.remove.get());
    if (!use.bind(1, key) || use.step() != SQLITE_DONE) {
        impl_->reportError(what);
        return;
    }
    ++impl_->writes;
}

std::vector<std::pair<std::string, std::string>> KeyValueStore::list() const {
    std::vector<std::pair<std::string, std::string>> out;
    if (!impl_->db()) return out;
    StatementUse use(impl_->connection.list.get());
    int rc;
    while ((rc = use.step()) == SQLITE_ROW) out.emplace_back(use.column(0), use.column(1));
    if (rc != SQLITE_DONE) impl_->reportError("could not list the settings");
    return out;
}

std::uint64_t KeyValueStore::writeCount() const {
    return impl_->writes;
}

bool KeyValueStore::persistent() const {
    return impl_->db() && !impl_->file.empty();
}

const std::filesystem::path& KeyValueStore::file() const {
    return impl_->file;
}

void KeyValueStore::setLog(Log& log) {
    impl_->log = &log;
}

}  // namespace ck

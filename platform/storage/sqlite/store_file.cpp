// The store file: header test, moving aside, salvage of checksummed records.

#include "platform/storage/sqlite/store_file.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>
#include <system_error>

#include "platform/storage/sqlite/record_checksum.h"
#include "platform/storage/sqlite/store_connection.h"

namespace ck::store_file {

std::string utcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

namespace {

std::filesystem::path withSuffix(const std::filesystem::path& p, std::string_view suffix) {
    std::filesystem::path out = p;
    out += suffix;
    return out;
}


std::string columnText(sqlite3_stmt* stmt, int index) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    const int size = sqlite3_column_bytes(stmt, index);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

// Reads the rows of one table up to the first damage that stops the scan.
void salvageTable(sqlite3* db, const char* sql, bool previous, std::vector<SalvagedRecord>& out) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return;
    store_connection::Stmt stmt(raw);
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt.get(), 2) != SQLITE_INTEGER) continue;  // nothing to verify
        std::string key = columnText(stmt.get(), 0);
        std::string value = columnText(stmt.get(), 1);
        if (recordChecksum(key, value) != sqlite3_column_int64(stmt.get(), 2)) continue;
        out.push_back({std::move(key), std::move(value), previous});
    }
}

}  // namespace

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

std::vector<SalvagedRecord> salvage(const std::filesystem::path& file) {
    std::vector<SalvagedRecord> out;
    sqlite3* raw = nullptr;
    int rc;
    if (looksLikeDatabase(file)) {
        // Read-only, so closing it neither checkpoints nor deletes the log that goes aside with it.
        rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
    } else {
        // Damage to the header's first bytes alone makes SQLite refuse the file; a copy in memory
        // with those bytes put back can still be read.
        rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
    }
    store_connection::Db db(raw);
    if (rc != SQLITE_OK) return out;
    if (!looksLikeDatabase(file)) {
        std::ifstream in(file, std::ios::binary);
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        static constexpr char kHeader[] = "SQLite format 3";
        if (bytes.size() < 512) return out;
        std::memcpy(bytes.data(), kHeader, sizeof kHeader);
        bytes[18] = bytes[19] = 1;  // read as a rollback-journal file: a copy in memory has no log
        const auto size = static_cast<sqlite3_int64>(bytes.size());
        auto* copy = static_cast<unsigned char*>(sqlite3_malloc64(bytes.size()));
        if (!copy) return out;
        std::memcpy(copy, bytes.data(), bytes.size());
        // SQLite owns the copy from here, freed with the connection even when this fails.
        rc = sqlite3_deserialize(db.get(), "main", copy, size, size,
                                 SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY);
        if (rc != SQLITE_OK) return out;
    }
    // Skips a schema entry that no longer parses instead of refusing the whole file, so a flip in
    // one table's definition still lets the other table be read.
    sqlite3_exec(db.get(), "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
    salvageTable(db.get(), "SELECT key, value, checksum FROM prefs", false, out);
    salvageTable(db.get(), "SELECT key, value, checksum FROM prefs_previous", true, out);
    return out;
}

}  // namespace ck::store_file

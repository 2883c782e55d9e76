// The settings store's file outside SQLite: telling a database file from something else, moving an
// unreadable one aside under a free name, and salvaging the sound records of a damaged one.
// Internal to platform/storage.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ck::store_file {

// The time now as "YYYYMMDDTHHMMSSZ" (UTC), for the names of files set aside.
std::string utcStamp();

// False only for a non-empty file that does not start with the SQLite header; an empty file is a
// new store and an unreadable one is left for SQLite to report.
bool looksLikeDatabase(const std::filesystem::path& file);

// Renames the file (and the journals that belong to it, which would otherwise be replayed into a
// fresh store) to a free "<file>.corrupt-<UTC time>" name. Returns that name, or an empty path with
// `error` set.
std::filesystem::path moveAside(const std::filesystem::path& file, std::string& error);

// A record read back from a damaged store whose checksum still holds.
struct SalvagedRecord {
    std::string key;
    std::string value;
    bool previous = false;  // a previous version rather than the value in use
};

// Every record of `file` (current values and previous versions) that can still be read and whose
// checksum holds, in whatever order and as far as the damage lets the tables be read. Opens the
// file read-only and leaves it, and its log, as they are.
std::vector<SalvagedRecord> salvage(const std::filesystem::path& file);

}  // namespace ck::store_file

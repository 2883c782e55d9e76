// Backup of unreadable stored records.

#include "game/core/unreadable_record.h"

#include <optional>

#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"

// Sorts a record by the state the store reports. Sound text, current or previous, is moved out to
// the caller, a missing record gives a copy of `absent`, and damaged text is backed up before
// nullopt is returned. loadTrack also calls keepUnreadableRecord itself, for text the store read
// as sound but that does not parse.
std::optional<std::string> recordText(ck::KeyValueStore& store, ck::Log& log, std::string_view key,
                                      std::string_view absent, std::string_view fallback) {
    ck::KeyValueStore::Stored stored = store.read(key);
    switch (stored.state) {
        case ck::KeyValueStore::StoredState::Current:
        case ck::KeyValueStore::StoredState::Previous:
            return std::move(stored.text);
        case ck::KeyValueStore::StoredState::Damaged:
            keepUnreadableRecord(store, log, key, stored.text, fallback);
            return std::nullopt;
        case ck::KeyValueStore::StoredState::Absent:
            break;
    }
    return std::string(absent);
}

std::string unreadableBackupKey(std::string_view key, std::int64_t n) {
    std::string backup = std::string(key) + ".unreadable";
    if (n > 1) backup += "." + std::to_string(n);
    return backup;
}

void keepUnreadableRecord(ck::KeyValueStore& store, ck::Log& log, std::string_view key,
                          std::string_view text, std::string_view fallback) {
    // The backups are numbered without gaps, so the first free number ends the search; the store
    // holds finitely many keys, so it ends.
    std::int64_t n = 1;
    // Once the loop ends, an empty `held` means number n is free. With "A" and "B" backed up, text
    // "B" stops at n = 2 and is not rewritten, while "C" stops at n = 3 and is stored.
    std::optional<std::string> held;
    while ((held = store.find(unreadableBackupKey(key, n))) && *held != text) ++n;
    const std::string backup = unreadableBackupKey(key, n);
    log.warning("the stored \"" + std::string(key) + "\" cannot be read; using " +
                std::string(fallback) + " (the stored text is kept under \"" + backup + "\")");
    if (!held) store.set(backup, text);
}

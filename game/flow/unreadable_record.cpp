// Backup of unreadable stored records.

#include "game/flow/unreadable_record.h"

#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"

// Copies stored text that could not be read to a sibling key, after logging which key failed and
// what is used in its place.
std::string unreadableBackupKey(std::string_view key) {
    return std::string(key) + ".unreadable";
}

void keepUnreadableRecord(ck::KeyValueStore& store, ck::Log& log, std::string_view key,
                          std::string_view text, std::string_view fallback) {
    const std::string backup = unreadableBackupKey(key);
    log.warning("the stored \"" + std::string(key) + "\" cannot be read; using " +
                std::string(fallback) + " (the stored text is kept under \"" + backup + "\")");
    // A different unreadable text replaces the earlier backup, so only the latest one is kept.
    if (store.find(backup) != text) store.set(backup, text);
}

// What loading does with a stored record it cannot read.
//
// The record falls back to its default so the game can go on, but the unreadable text may still
// be recoverable by hand, and the next save would overwrite it. So it is copied to a backup key
// ("<key>.unreadable") first. Loads happen many times per level, so the copy is written only when
// the backup does not already hold that same text.
#pragma once

#include <string>
#include <string_view>

namespace ck {
class KeyValueStore;
class Log;
}  // namespace ck

// "<key>.unreadable"
std::string unreadableBackupKey(std::string_view key);

// Logs a warning naming the key, the fallback and the backup, and keeps `text` under the backup
// key unless it is already there. `fallback` says what is used instead, e.g. "the default record".
void keepUnreadableRecord(ck::KeyValueStore& store, ck::Log& log, std::string_view key,
                          std::string_view text, std::string_view fallback);

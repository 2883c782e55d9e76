// What loading does with a stored record it cannot read.
//
// The record falls back to its default so the game can go on, but the unreadable text may still
// be recoverable by hand, and the next save would overwrite it. So it is copied to a backup key
// first: "<key>.unreadable" for the first such text, "<key>.unreadable.2", ".3" and so on for each
// different one after it, so no text the player had is ever lost. Loads happen many times per
// level, so a text that one of the backups already holds is not written again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ck {
class KeyValueStore;
class Log;
}  // namespace ck

// The text to parse for the record under `key`: the stored value (the store gives the previous
// version when the value in use is damaged), or `absent` when nothing is stored. A value that is
// damaged with no sound previous version is kept as keepUnreadableRecord does and gives nullopt:
// the caller uses its default.
std::optional<std::string> recordText(ck::KeyValueStore& store, ck::Log& log, std::string_view key,
                                      std::string_view absent, std::string_view fallback);

// "<key>.unreadable" for n = 1, "<key>.unreadable.<n>" after it.
std::string unreadableBackupKey(std::string_view key, std::int64_t n = 1);

// Logs a warning naming the key, the fallback and the backup, and keeps `text` under the first
// backup key that holds it already or, failing that, the first free one. `fallback` says what is
// used instead, e.g. "the default record".
void keepUnreadableRecord(ck::KeyValueStore& store, ck::Log& log, std::string_view key,
                          std::string_view text, std::string_view fallback);

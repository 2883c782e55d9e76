// The store's note of the waiting writes it has applied: for each journal of waiting writes (see
// waiting_journal.h), the number of its last record committed, written in the same transaction
// as that record's settings. A record at or below the mark is never applied again, whether the
// process that applies it is the journal's writer, a later start that took the journal over, or
// both at once. Internal to platform/storage.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct sqlite3;

namespace ck::journal_marks {

// Inside an open write transaction: the mark of `journal` (0 when none), creating the table the
// first time. nullopt on a database error.
std::optional<std::uint64_t> applied(sqlite3* db, std::string_view journal);
// Inside the same transaction: `seq` is the journal's last applied record.
bool mark(sqlite3* db, std::string_view journal, std::uint64_t seq);
// In a transaction of its own, once the journal's file is gone: its mark is no longer needed.
// A store kept busy keeps it (a row of a few bytes, harmless).
void forget(sqlite3* db, std::string_view journal);

}  // namespace ck::journal_marks

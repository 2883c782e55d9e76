// The settings store's writes that found the store busy (another process, say the prefs tool,
// was writing): kept in order and committed by a thread of their own as soon as the store is
// free, on a connection of their own, so the frame that made them never waits for the other
// writer. Internal to platform/storage.
//
// Only the store's own thread adds writes; the committer only takes them off the front once they
// are committed (or refused), so a write is always either waiting here or in the file, and reads
// that look here first see every write the game has made.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/storage/store_connection.h"

namespace ck {
class Log;
}  // namespace ck

namespace ck::store_writes {

// One write: the entries set in one transaction, or (remove) the one key deleted.
struct Write {
    std::vector<std::pair<std::string, std::string>> entries;
    bool remove = false;
    std::string what;  // the error line's start, "could not store the setting \"K\""
};

enum class Commit { Done, Busy, Refused };
struct CommitResult {
    Commit state = Commit::Refused;
    std::string why;  // the database's reason when not Done
};
// Runs one write as a transaction on a connection.
using CommitFunction = CommitResult (*)(const store_connection::Connection&, const Write&);

class WriteQueue {
public:
    // How long writes still waiting at a flush() or at the end wait for a store kept busy.
    static constexpr int kBusyWaitSeconds = 10;

    WriteQueue(std::filesystem::path file, CommitFunction commit, Log& log);
    // Commits what waits (waiting up to kBusyWaitSeconds for a busy store), then stops.
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    bool empty() const;
    void push(Write write);
    // The value the waiting writes leave `key` with: nullopt when none of them touches it, an
    // empty optional inside when the last one deletes it.
    std::optional<std::optional<std::string>> latest(std::string_view key) const;
    // Every key a waiting write touches.
    std::vector<std::string> keys() const;
    // Waits until nothing waits; false when a write was refused meanwhile (including one that
    // found the store busy for kBusyWaitSeconds).
    bool flush();

    std::uint64_t committed() const;
    std::uint64_t refused() const;
    std::optional<std::string> firstError() const;
    void setLog(Log& log);

private:
    void run();
    // With the lock held: the front write is done with; `error` when it was refused.
    void finishFront(std::optional<std::string> error);

    const std::filesystem::path file_;
    const CommitFunction commit_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Write> waiting_;
    Log* log_;
    bool stopping_ = false;
    int flushing_ = 0;  // flush() calls in progress: a busy store is waited for a bounded time
    std::uint64_t committed_ = 0, refused_ = 0;
    std::optional<std::string> firstError_;
    std::thread committer_;  // started by the first write
};

}  // namespace ck::store_writes

// The settings store's writes, every one of them through write(), in the order made. A write is
// committed at once on the store's own connection while nothing waits ahead of it and the store is
// free. One that finds the store busy (another process, say the prefs tool or a backup, was
// writing), or writes waiting ahead of it, is first appended to this process's journal on the
// disk (see waiting_journal.h), then kept in order and committed by a thread of its own as soon as
// the store is free, on a connection of its own, so the frame that made it never waits for the
// other writer. Either way the write is on the disk when write() returns, and its count, its
// refusal and the change it makes to the reads are kept here, in one place. Writes a dead process
// left in its journal are taken over the same way, ahead of this process's own. A store in memory
// keeps no journal (nothing else can hold it busy). Internal to platform/storage.
//
// Only the store's own thread adds writes; the committer only takes them off the front once they
// are committed (or refused), so a write is always either waiting here or in the file, and reads
// that look here first see every write the game has made. A write still waiting when the queue
// goes stays in its journal, for the next opening of the store to apply.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/storage/sqlite/store_connection.h"
#include "platform/storage/sqlite/waiting_journal.h"

namespace ck {
class Log;
}  // namespace ck

namespace ck::store_writes {

// A journal and how many of its records still wait; its file goes once none does.
struct Journal {
    std::string name;  // as the store's marks know it
    std::unique_ptr<waiting_journal::File> file;
    std::size_t outstanding = 0;
};

// One write: the entries set in one transaction, or (remove) the one key deleted.
struct Write {
    std::vector<std::pair<std::string, std::string>> entries;
    bool remove = false;
    std::string what;  // the error line's start, "could not store the setting \"K\""
    // Where it waits on the disk: the journal and the record's number (null for a write made
    // while the store was free, committed at once).
    std::shared_ptr<Journal> journal;
    std::uint64_t seq = 0;
    bool adopted = false;  // left by a process that has ended, not made by this one
    std::chrono::steady_clock::time_point queuedAt{};
};

enum class Commit { Done, Busy, Refused };
struct CommitResult {
    Commit state = Commit::Refused;
    std::string why;  // the database's reason when not Done
};
// Runs one write as a transaction on a connection (a journalled one at most once, by its mark).
using CommitFunction = CommitResult (*)(const store_connection::Connection&, const Write&);

class WriteQueue {
public:
    // `file` empty: a store in memory, whose writes are only ever committed at once.
    WriteQueue(std::filesystem::path file, CommitFunction commit, Log& log);
    // Commits what waits while the store is free and stops at the first write that finds it
    // busy: that one and those after it stay in their journals.
    ~WriteQueue();
    WriteQueue(const WriteQueue&) = delete;
    WriteQueue& operator=(const WriteQueue&) = delete;

    bool empty() const;
    // Commits `write` on `connection` (the store's own) or, the store being busy or writes waiting
    // ahead of it, journals it and leaves it to the committer; false (logged, counted refused)
    // when the store refused it or the journal could not take it.
    bool write(Write write, const store_connection::Connection& connection);
    // Takes over the records of a dead process's journal, in order, behind what waits.
    void adopt(waiting_journal::Orphan orphan);
    // The value the waiting writes leave `key` with: nullopt when none of them touches it, an
    // empty optional inside when the last one deletes it.
    std::optional<std::optional<std::string>> latest(std::string_view key) const;
    // Every key a waiting write touches.
    std::vector<std::string> keys() const;
    // Waits until nothing waits, at most `patience`; true when nothing waits and no write was
    // refused meanwhile. Safe from any thread.
    bool flush(std::chrono::milliseconds patience);

    // How many writes wait, and since when the oldest of them does. Safe from any thread.
    std::size_t waiting() const;
    std::optional<std::chrono::steady_clock::time_point> oldestSince() const;

    // Writes committed (at once or by the committer), writes refused (at once or later), and
    // changes to what reads give: every write accepted, and every waiting one refused later.
    std::uint64_t committed() const;
    std::uint64_t refused() const;
    std::uint64_t changes() const;
    std::optional<std::string> firstError() const;
    void setLog(Log& log);

private:
    // Puts the write in this process's journal and behind the ones waiting; false (with `error`
    // set, nothing kept) when the journal could not take it.
    bool push(Write write, std::string& error);
    void refuse(std::string error);
    void run();
    // With the lock held: the front write is done with; `error` when it was refused.
    void finishFront(std::optional<std::string> error, const store_connection::Connection& c);
    void startCommitter();

    const std::filesystem::path file_;
    const CommitFunction commit_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Write> waiting_;
    std::shared_ptr<Journal> live_;  // this process's journal, while it has writes waiting
    std::uint64_t nextSeq_ = 1;
    Log* log_;
    bool stopping_ = false;
    std::uint64_t committed_ = 0, refused_ = 0, changes_ = 0;
    std::optional<std::string> firstError_;
    std::thread committer_;  // started by the first write
};

}  // namespace ck::store_writes

// The settings store's one path for writes, and the committer of those that found it busy.

#include "platform/storage/sqlite/store_write_queue.h"

#include <sqlite3.h>

#include "platform/device/log.h"
#include "platform/storage/sqlite/journal_marks.h"

namespace ck::store_writes {

namespace {

// The committer's own wait inside SQLite for the other writer; between waits it looks whether it
// has been told to stop.
constexpr int kCommitterBusyTimeoutMs = 50;

}  // namespace

WriteQueue::WriteQueue(std::filesystem::path file, CommitFunction commit, Log& log)
    : file_(std::move(file)), commit_(commit), log_(&log) {}

WriteQueue::~WriteQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (committer_.joinable()) committer_.join();
}

bool WriteQueue::empty() const {
    std::lock_guard lock(mutex_);
    return waiting_.empty();
}

void WriteQueue::startCommitter() {
    if (!committer_.joinable()) committer_ = std::thread([this] { run(); });
}

bool WriteQueue::write(Write w, const store_connection::Connection& connection) {
    // Never ahead of those before it. Only this thread adds writes, so while none waits the
    // committer is idle and the store's connection is this thread's alone.
    if (empty()) {
        const CommitResult r = commit_(connection, w);
        if (r.state == Commit::Done) {
            std::lock_guard lock(mutex_);
            ++committed_;
            ++changes_;
            return true;
        }
        if (r.state == Commit::Refused || file_.empty()) {
            refuse(w.what + ": " + r.why);
            return false;
        }
    }
    std::string error;
    const std::string what = w.what;
    if (push(std::move(w), error)) return true;
    // Not on the disk, so not stored: the game must not be told it was.
    refuse(what + ": the store is busy and " + error);
    return false;
}

void WriteQueue::refuse(std::string error) {
    std::lock_guard lock(mutex_);
    log_->error(error);
    ++refused_;
    if (!firstError_) firstError_ = std::move(error);
}

bool WriteQueue::push(Write write, std::string& error) {
    if (file_.empty()) {
        error = "a store in memory keeps no journal";
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        if (!live_ || !live_->file) {
            std::unique_ptr<waiting_journal::File> file =
                waiting_journal::File::create(file_, error);
            if (!file) return false;
            live_ = std::make_shared<Journal>();
            live_->name = file->name();
            live_->file = std::move(file);
            nextSeq_ = 1;
        }
        waiting_journal::Record record;
        record.seq = nextSeq_;
        record.remove = write.remove;
        record.what = write.what;
        record.entries = write.entries;
        if (!live_->file->append(record, error)) {
            // Its earlier records still wait; the next write starts a journal of its own.
            if (live_->outstanding == 0) live_->file->remove();
            live_.reset();
            return false;
        }
        ++nextSeq_;
        ++live_->outstanding;
        write.journal = live_;
        write.seq = record.seq;
        write.queuedAt = std::chrono::steady_clock::now();
        waiting_.push_back(std::move(write));
        ++changes_;  // reads give it from now on
        startCommitter();
    }
    changed_.notify_all();
    return true;
}

void WriteQueue::adopt(waiting_journal::Orphan orphan) {
    {
        std::lock_guard lock(mutex_);
        auto journal = std::make_shared<Journal>();
        journal->name = orphan.file->name();
        journal->file = std::move(orphan.file);
        journal->outstanding = orphan.records.size();
        const auto now = std::chrono::steady_clock::now();
        for (waiting_journal::Record& r : orphan.records) {
            Write w;
            w.entries = std::move(r.entries);
            w.remove = r.remove;
            w.what = std::move(r.what);
            w.journal = journal;
            w.seq = r.seq;
            w.adopted = true;
            w.queuedAt = now;
            waiting_.push_back(std::move(w));
        }
        startCommitter();
    }
    changed_.notify_all();
}

std::optional<std::optional<std::string>> WriteQueue::latest(std::string_view key) const {
    std::lock_guard lock(mutex_);
    for (auto w = waiting_.rbegin(); w != waiting_.rend(); ++w) {
        for (auto e = w->entries.rbegin(); e != w->entries.rend(); ++e) {
            if (e->first != key) continue;
            if (w->remove) return std::optional<std::string>{};
            return std::optional<std::string>{e->second};
        }
    }
    return std::nullopt;
}

std::vector<std::string> WriteQueue::keys() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const Write& w : waiting_)
        for (const auto& entry : w.entries) out.push_back(entry.first);
    return out;
}

bool WriteQueue::flush(std::chrono::milliseconds patience) {
    std::unique_lock lock(mutex_);
    const std::uint64_t refusedBefore = refused_;
    changed_.wait_for(lock, patience, [this] { return waiting_.empty(); });
    return waiting_.empty() && refused_ == refusedBefore;
}

std::size_t WriteQueue::waiting() const {
    std::lock_guard lock(mutex_);
    return waiting_.size();
}

std::optional<std::chrono::steady_clock::time_point> WriteQueue::oldestSince() const {
    std::lock_guard lock(mutex_);
    if (waiting_.empty()) return std::nullopt;
    return waiting_.front().queuedAt;
}

std::uint64_t WriteQueue::committed() const {
    std::lock_guard lock(mutex_);
    return committed_;
}

std::uint64_t WriteQueue::refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

std::uint64_t WriteQueue::changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
}

std::optional<std::string> WriteQueue::firstError() const {
    std::lock_guard lock(mutex_);
    return firstError_;
}

void WriteQueue::setLog(Log& log) {
    std::lock_guard lock(mutex_);
    log_ = &log;
}

void WriteQueue::finishFront(std::optional<std::string> error,
                             const store_connection::Connection& c) {
    Write& front = waiting_.front();
    if (error) {
        log_->error(*error);  // the Log takes lines from any thread
        ++refused_;
        ++changes_;  // the reads no longer give it
        if (!firstError_) firstError_ = std::move(error);
    } else if (!front.adopted) {
        ++committed_;
    }
    std::shared_ptr<Journal> journal = std::move(front.journal);
    // The write leaves the queue only now, once it is in the file (or given up).
    waiting_.pop_front();
    if (journal && --journal->outstanding == 0) {
        // Every record of the journal is in the store: the file goes first, then its mark, so no
        // moment has the file without the mark that keeps its records from being applied again.
        // Done with the lock held, so no write is appended to a file that is going.
        journal->file->remove();
        if (journal == live_) live_.reset();
        journal->file.reset();
        journal_marks::forget(c.db.get(), journal->name);
    }
    changed_.notify_all();
}

void WriteQueue::run() {
    store_connection::Connection connection;
    std::string openError;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || stopping_; });
        if (waiting_.empty()) return;
        // The front stays in place while it is committed: the store's thread only appends, and a
        // deque's elements do not move when it grows.
        const Write& front = waiting_.front();
        lock.unlock();
        if (!connection.db) {
            Log quiet;  // the file was opened and checked once already; its notes were given then
            quiet.setEcho(false);
            store_connection::Attempt a =
                store_connection::openConnection(file_.string(), false, quiet);
            if (a.outcome == store_connection::Outcome::Ok) {
                connection = std::move(a.connection);
                sqlite3_busy_timeout(connection.db.get(), kCommitterBusyTimeoutMs);
            }
            openError = a.reason;
        }
        CommitResult result;
        if (connection.db) {
            result = commit_(connection, front);
        } else if (openError.find("locked") != std::string::npos) {
            result = {Commit::Busy, openError};  // the other writer held it while we opened
        } else {
            result = {Commit::Refused, openError};
        }
        lock.lock();
        if (result.state == Commit::Busy) {
            // The write stays, in memory and in its journal, however long the other writer
            // keeps the store; going, the queue leaves it to the next opening of the store.
            if (stopping_) return;
            continue;
        }
        finishFront(result.state == Commit::Done
                        ? std::nullopt
                        : std::optional<std::string>(front.what + ": " + result.why),
                    connection);
    }
}

}  // namespace ck::store_writes

// The committer of the settings writes that found the store busy.

#include "platform/storage/store_write_queue.h"

#include <sqlite3.h>

#include <chrono>

#include "platform/device/log.h"

namespace ck::store_writes {

namespace {

// The committer's own wait inside SQLite for the other writer; between waits it looks whether it
// has been told to give up.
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

void WriteQueue::push(Write write) {
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(write));
        if (!committer_.joinable()) committer_ = std::thread([this] { run(); });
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

bool WriteQueue::flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t refusedBefore = refused_;
    ++flushing_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return waiting_.empty(); });
    --flushing_;
    return refused_ == refusedBefore;
}

std::uint64_t WriteQueue::committed() const {
    std::lock_guard lock(mutex_);
    return committed_;
}

std::uint64_t WriteQueue::refused() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

std::optional<std::string> WriteQueue::firstError() const {
    std::lock_guard lock(mutex_);
    return firstError_;
}

void WriteQueue::setLog(Log& log) {
    std::lock_guard lock(mutex_);
    log_ = &log;
}

void WriteQueue::finishFront(std::optional<std::string> error) {
    if (error) {
        log_->error(*error);  // the Log takes lines from any thread
        ++refused_;
        if (!firstError_) firstError_ = std::move(error);
    } else {
        ++committed_;
    }
    // The write leaves the queue only now, once it is in the file (or given up).
    waiting_.pop_front();
    changed_.notify_all();
}

void WriteQueue::run() {
    store_connection::Connection connection;
    std::string openError;
    // When a flush or the end, finding the store busy, gives up waiting for it (never: none began).
    using Clock = std::chrono::steady_clock;
    constexpr Clock::time_point kNever = Clock::time_point::max();
    Clock::time_point giveUpAt = kNever;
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
        } else {
            result = {Commit::Refused, openError};
        }
        lock.lock();
        if (result.state == Commit::Busy) {
            if (!stopping_ && flushing_ == 0) {
                giveUpAt = kNever;
                continue;
            }
            const Clock::time_point now = Clock::now();
            if (giveUpAt == kNever) giveUpAt = now + std::chrono::seconds(kBusyWaitSeconds);
            if (now < giveUpAt) continue;
        }
        giveUpAt = kNever;
        finishFront(result.state == Commit::Done
                        ? std::nullopt
                        : std::optional<std::string>(front.what + ": " + result.why));
    }
}

}  // namespace ck::store_writes

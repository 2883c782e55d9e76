// How a command that saves ends: it waits a bounded time, in all, for the writes that found the
// store busy (another process holding it), and when some still wait it says so, and that the next
// start will store them (they are kept in the store's journal), and exits 1. A stop (SIGTERM,
// SIGINT, SIGHUP) ends the command the same way: it flushes, then the process ends by the signal.
#pragma once

#include <signal.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace ck {
class KeyValueStore;
}  // namespace ck

namespace app {

// Waits for the store's waiting writes (KeyValueStore::kExitPatience at most); returns `code`
// when none is left waiting, else 1 after one line on stderr: "chromakeep COMMAND: ...".
int finishSaving(ck::KeyValueStore& store, const std::string& command, int code);

// While it lives, the three stop signals wait for the watched store. Make it before any thread
// is started (threads take the signal mask of the thread that starts them), and clear the watch
// before the store goes.
class StopSignals {
public:
    explicit StopSignals(std::string command);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The store a stop flushes; null for none (a stop then ends the process at once).
    void watch(ck::KeyValueStore* store);
    // Once a stop has come, the calling thread goes no further (the game makes no more progress
    // while its saves are flushed); the process ends from the watcher.
    void holdIfStopping() const;

private:
    void run();

    std::string command_;
    sigset_t stops_{};
    sigset_t before_{};
    bool blocked_ = false;
    std::mutex mutex_;
    ck::KeyValueStore* store_ = nullptr;
    bool closing_ = false;
    std::atomic<bool> stopping_{false};
    std::thread watcher_;
};

// Watches a store for as long as it lives: the store goes after it.
class StopWatch {
public:
    StopWatch(StopSignals& stops, ck::KeyValueStore& store) : stops_(&stops) {
        stops.watch(&store);
    }
    ~StopWatch() { release(); }
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;
    // Before the store goes early (a session replaced by another).
    void release() {
        if (stops_) stops_->watch(nullptr);
        stops_ = nullptr;
    }

private:
    StopSignals* stops_;
};

}  // namespace app

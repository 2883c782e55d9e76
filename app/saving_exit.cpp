// The end of a command that saves: the bounded flush and the stop signals that wait for it.
#include "app/saving_exit.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>

#include "platform/storage/key_value_store.h"

namespace app {

int finishSaving(ck::KeyValueStore& store, const std::string& command, int code) {
    if (store.flush()) return code;
    const std::size_t waiting = store.waitingWrites();
    if (waiting == 0) return code;  // a refusal: the store's own error line has said it
    std::fprintf(stderr,
                 "chromakeep %s: %zu %s still waiting for the store %s, which another process "
                 "holds; %s kept beside it and the next start will store %s\n",
                 command.c_str(), waiting, waiting == 1 ? "write is" : "writes are",
                 store.file().c_str(), waiting == 1 ? "it is" : "they are",
                 waiting == 1 ? "it" : "them");
    std::fflush(stderr);
    return 1;
}

StopSignals::StopSignals(std::string command) : command_(std::move(command)) {
    sigemptyset(&stops_);
    for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stops_, s);
    blocked_ = pthread_sigmask(SIG_BLOCK, &stops_, &before_) == 0;
    if (blocked_) watcher_ = std::thread([this] { run(); });
}

StopSignals::~StopSignals() {
    if (!blocked_) return;
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        store_ = nullptr;
    }
    pthread_kill(watcher_.native_handle(), SIGTERM);
    watcher_.join();
    // A stop that came meanwhile is delivered here, as the signal's own default.
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void StopSignals::watch(ck::KeyValueStore* store) {
    std::lock_guard lock(mutex_);
    store_ = store;
}

void StopSignals::holdIfStopping() const {
    while (stopping_) pause();  // woken by nothing it waits for: the watcher ends the process
}

void StopSignals::run() {
    int signal = 0;
    while (sigwait(&stops_, &signal) == 0) {
        std::unique_lock lock(mutex_);
        if (closing_) return;
        stopping_ = true;
        int code = 0;
        if (store_) code = finishSaving(*store_, command_, 0);
        std::fflush(stdout);
        // Left locked: the process ends here, and nothing may take the store from under the
        // flush meanwhile.
        lock.release();
        if (code != 0) _exit(code);
        // Ended by the signal, as without this watcher, now that nothing waits.
        struct sigaction dflt {};
        dflt.sa_handler = SIG_DFL;
        sigemptyset(&dflt.sa_mask);
        sigaction(signal, &dflt, nullptr);
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, signal);
        pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
        pthread_kill(pthread_self(), signal);
        _exit(128 + signal);
    }
}

}  // namespace app

// JobHandle: the caller's hold on a scheduled job, used to wait for it.
//
// A handle is move-only. complete() blocks until every step of the job has run (the waiting thread
// helps run them) and may be called any number of times. A handle that goes away without complete()
// waits in its destructor, so worker threads never outlive the data they were given.
#pragma once

#include <memory>

namespace ck {

namespace detail {
struct JobState;
struct JobStateDeleter {
    void operator()(JobState* state) const noexcept;
};
}  // namespace detail

class JobHandle {
public:
    // A handle to nothing: already complete.
    JobHandle() = default;
    explicit JobHandle(std::unique_ptr<detail::JobState, detail::JobStateDeleter> state)
        : state_(std::move(state)) {}
    JobHandle(JobHandle&&) noexcept = default;
    // Waits for the job this handle held before taking the other one's.
    JobHandle& operator=(JobHandle&& other) noexcept {
        if (this != &other) {
            complete();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~JobHandle() { complete(); }

    // Waits until the job has finished. Does nothing when it already has.
    void complete() noexcept;

private:
    std::unique_ptr<detail::JobState, detail::JobStateDeleter> state_;
};

}  // namespace ck

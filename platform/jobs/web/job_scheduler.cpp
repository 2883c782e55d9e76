// The job scheduler of builds without worker threads (the browser build): every job runs on the
// thread that waits for it, inside complete(), batch by batch in index order. This is what the
// threaded scheduler does with a thread count of 1, so a job sees the same calls either way.
#include "platform/jobs/job_scheduler.h"

#include <algorithm>
#include <cassert>
#include <cstdint>

#include "platform/jobs/job_handle.h"
#include "platform/jobs/parallel_for.h"

namespace ck {

namespace detail {

struct SchedulerPool {};

struct JobState {
    RangeStep step = nullptr;
    void* context = nullptr;
    int length = 0;
    int batch = 1;
};

void JobStateDeleter::operator()(JobState* state) const noexcept {
    delete state;
}

JobHandle scheduleRange(JobScheduler&, RangeStep step, void* context, int length,
                        int batchSize) {
    assert(batchSize >= 1 && "parallel-for batch size must be at least 1");
    if (length <= 0) return JobHandle{};
    std::unique_ptr<JobState, JobStateDeleter> state(new JobState());
    state->step = step;
    state->context = context;
    state->length = length;
    state->batch = std::max(batchSize, 1);
    return JobHandle(std::move(state));
}

}  // namespace detail

JobScheduler::JobScheduler([[maybe_unused]] int threadCount) : pool_(std::make_shared<detail::SchedulerPool>()) {
    assert(threadCount >= 0 && "negative thread count");
}

JobScheduler::~JobScheduler() = default;

int JobScheduler::threadCount() const {
    return 1;
}

void JobHandle::complete() noexcept {
    if (!state_) return;
    const detail::JobState& job = *state_;
    for (std::int64_t begin = 0; begin < job.length; begin += job.batch) {
        const std::int64_t end = std::min<std::int64_t>(begin + job.batch, job.length);
        job.step(job.context, static_cast<int>(begin), static_cast<int>(end));
    }
    state_.reset();
}

}  // namespace ck

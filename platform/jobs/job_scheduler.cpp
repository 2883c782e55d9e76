// The worker pool and parallel-for scheduling on oneTBB.
//
// The pool is a task arena with one slot kept for the thread that waits, so that thread always
// joins in and helps run the steps. Each scheduled job gets a task group (the one allocation per
// schedule) whose single task splits the index range into batches; complete() waits on that group
// inside the arena. Jobs keep the arena alive through a shared pointer, so a handle may safely
// outlive its scheduler.
#include "platform/jobs/job_scheduler.h"

#include <algorithm>
#include <cassert>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/info.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>

#include "platform/jobs/job_handle.h"
#include "platform/jobs/parallel_for.h"

namespace ck {

namespace detail {

struct SchedulerPool {
    explicit SchedulerPool(int threads) : arena(threads, 1) {}
    tbb::task_arena arena;
};

struct JobState {
    std::shared_ptr<SchedulerPool> pool;
    tbb::task_group group;
};

void JobStateDeleter::operator()(JobState* state) const noexcept {
    delete state;
}

JobHandle scheduleRange(JobScheduler& scheduler, RangeStep step, void* context, int length,
                        int batchSize) {
    assert(batchSize >= 1 && "parallel-for batch size must be at least 1");
    if (length <= 0) return JobHandle{};
    const int batch = std::max(batchSize, 1);

    std::unique_ptr<JobState, JobStateDeleter> state(new JobState());
    state->pool = scheduler.pool();
    tbb::task_group& group = state->group;
    state->pool->arena.execute([&] {
        group.run([step, context, length, batch] {
            // The simple partitioner splits down to batches of at most `batch` indices, so a batch
            // size of 1 really makes every index its own work item.
            tbb::parallel_for(
                tbb::blocked_range<int>(0, length, static_cast<std::size_t>(batch)),
                [step, context](const tbb::blocked_range<int>& r) {
                    step(context, r.begin(), r.end());
                },
                tbb::simple_partitioner());
        });
    });
    return JobHandle(std::move(state));
}

}  // namespace detail

JobScheduler::JobScheduler(int threadCount) {
    assert(threadCount >= 0 && "negative thread count");
    const int threads = threadCount > 0 ? threadCount : tbb::info::default_concurrency();
    pool_ = std::make_shared<detail::SchedulerPool>(std::max(threads, 1));
}

JobScheduler::~JobScheduler() = default;

int JobScheduler::threadCount() const {
    return pool_->arena.max_concurrency();
}

void JobHandle::complete() noexcept {
    if (!state_) return;
    detail::JobState& state = *state_;
    state.pool->arena.execute([&] { state.group.wait(); });
    state_.reset();
}

}  // namespace ck

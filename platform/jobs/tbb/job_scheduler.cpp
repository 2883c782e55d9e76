// The worker pool and parallel-for scheduling on oneTBB.
//
// The pool is a task arena with one slot kept for the thread that waits, so that thread always
// joins in and helps run the steps. Each scheduled job gets a task group with one runner task per
// thread that can take part. The batches are dealt out in equal contiguous shares, one per runner;
// a runner claims the batches of its own share one at a time through the share's counter, and once
// that is used up it claims from the other shares, so nobody idles while batches are left. A batch
// is still the unit of work (with a batch size of 1 every index is claimed on its own and may go to
// any thread), but a claim costs an atomic increment on a cache line that the runner mostly has to
// itself, not a task of its own: the enemy job's steps are empty, and thousands of one-index tasks
// cost far more than the steps they run. complete() waits on the group inside the arena. Jobs keep
// the arena alive through a shared pointer, so a handle may safely outlive its scheduler.
#include "platform/jobs/job_scheduler.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdint>
#include <vector>

#include <oneapi/tbb/info.h>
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

// One runner's share of the batches, on a cache line of its own.
struct alignas(64) Share {
    // Next unclaimed batch and the end of the share. 64-bit: each claim past the end still adds
    // one, and that must not wrap.
    std::atomic<std::int64_t> next{0};
    std::int64_t end = 0;
};

struct JobState {
    std::shared_ptr<SchedulerPool> pool;
    tbb::task_group group;
    RangeStep step = nullptr;
    void* context = nullptr;
    int length = 0;
    int batch = 1;
    std::vector<Share> shares;

    // Claims and runs batches of share `first`, then of the others, until none is left anywhere.
    void runShares(std::size_t first) noexcept {
        const std::size_t n = shares.size();
        for (std::size_t k = 0; k < n; ++k) {
            Share& s = shares[(first + k) % n];
            for (;;) {
                const std::int64_t b = s.next.fetch_add(1, std::memory_order_relaxed);
                if (b >= s.end) break;
                const std::int64_t begin = b * batch;
                const std::int64_t end = std::min<std::int64_t>(begin + batch, length);
                step(context, static_cast<int>(begin), static_cast<int>(end));
            }
        }
    }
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
    JobState& job = *state;
    job.pool = scheduler.pool();
    job.step = step;
    job.context = context;
    job.length = length;
    job.batch = batch;
    // One runner per thread that can take part, and no more runners than batches.
    const std::int64_t batches = (static_cast<std::int64_t>(length) + batch - 1) / batch;
    const auto runners = static_cast<std::size_t>(
        std::min<std::int64_t>(std::max(job.pool->arena.max_concurrency(), 1), batches));
    job.shares = std::vector<Share>(runners);
    for (std::size_t r = 0; r < runners; ++r) {
        const auto from =
            static_cast<std::int64_t>(r) * batches / static_cast<std::int64_t>(runners);
        job.shares[r].next.store(from, std::memory_order_relaxed);
        job.shares[r].end =
            static_cast<std::int64_t>(r + 1) * batches / static_cast<std::int64_t>(runners);
    }
    // The group's task hand-off publishes the shares to whichever thread runs a runner.
    job.pool->arena.execute([&] {
        for (std::size_t r = 0; r < runners; ++r) job.group.run([&job, r] { job.runShares(r); });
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

// Parallel-for jobs: run a job's per-index step over indices [0, length) on the worker threads.
//
// A job is any struct with `void Execute(int index)`. The step is called once for every index,
// from several threads at once, so it must only touch data that belongs to its own index (typically
// element `index` of a native array the job holds a view of). Indices are handed out in batches of
// at most `batchSize`; with 1, every index is its own work item. The step must not throw: an
// escaping exception ends the program, since there is no frame to deliver it to.
//
// The job struct is not copied: it must stay alive, unchanged, until the handle is completed.
#pragma once

#include "platform/jobs/job_handle.h"
#include "platform/jobs/job_scheduler.h"

namespace ck {

namespace detail {

// Runs the steps of indices [begin, end) of the type-erased job at `context`.
using RangeStep = void (*)(void* context, int begin, int end) noexcept;

JobHandle scheduleRange(JobScheduler& scheduler, RangeStep step, void* context, int length,
                        int batchSize);

template <class Job>
void runSteps(void* context, int begin, int end) noexcept {
    Job& job = *static_cast<Job*>(context);
    for (int i = begin; i < end; ++i) job.Execute(i);
}

}  // namespace detail

template <class Job>
concept ParallelForJob = requires(Job& job, int index) {
    job.Execute(index);
};

// Starts the job over `length` indices and returns at once, without any dependency on other jobs.
// A length of 0 (or less) gives a handle that is already complete. `batchSize` below 1 is a
// programmer error; release builds use 1.
template <ParallelForJob Job>
JobHandle scheduleParallelFor(JobScheduler& scheduler, Job& job, int length, int batchSize) {
    void* context = const_cast<void*>(static_cast<const void*>(&job));
    return detail::scheduleRange(scheduler, &detail::runSteps<Job>, context, length, batchSize);
}

// A temporary job would be gone before its steps run.
template <class Job>
JobHandle scheduleParallelFor(JobScheduler&, const Job&&, int, int) = delete;

}  // namespace ck

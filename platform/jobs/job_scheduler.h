// JobScheduler: the pool of worker threads that runs jobs.
//
// One scheduler is owned by the scene (not a global) and handed to whatever schedules jobs. The
// pool is created with the scheduler and shut down with it; jobs still in flight keep what they
// need alive until their handles are completed.
#pragma once

#include <memory>

namespace ck {

namespace detail {
struct SchedulerPool;
}

class JobScheduler {
public:
    // `threadCount` threads run job steps, the thread that waits for a job included; 0 takes one
    // per hardware thread. With 1, steps run only on the waiting thread, inside complete().
    explicit JobScheduler(int threadCount = 0);
    ~JobScheduler();
    JobScheduler(const JobScheduler&) = delete;
    JobScheduler& operator=(const JobScheduler&) = delete;

    int threadCount() const;

    // For the scheduling functions; opaque outside the jobs facility.
    const std::shared_ptr<detail::SchedulerPool>& pool() const { return pool_; }

private:
    std::shared_ptr<detail::SchedulerPool> pool_;
};

}  // namespace ck

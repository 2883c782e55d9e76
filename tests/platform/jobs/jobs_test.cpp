// Native arrays and parallel-for jobs: zero-filled storage, every index stepped exactly once, and
// waiting that cannot be skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>

#include "platform/jobs/native_array.h"
#include "platform/jobs/parallel_for.h"

namespace {

// Runs jobs that write through views into native arrays, one element per index, then reads the
// arrays back on the calling thread once the job's handle has waited. Waiting comes from
// complete(), from the handle's destructor or from assigning over the handle, and the job tests
// differ mainly in which of these they rely on. The slow job also counts its steps in an atomic,
// so a wait that returned early shows as a count below n. The array tests cover the storage alone:
// zero fill, disposal, moves and range checks.
struct Record {
    int id;
    bool flag;
    float value;
    double wide;
};

// Counts visits per index and marks the record, so a skipped or repeated index shows.
struct VisitJob {
    ck::ArrayView<int> visits;
    ck::ArrayView<Record> records;
    void Execute(int index) {
        // A plain increment is enough because each index has its own element. An index stepped
        // twice leaves 2 here, a skipped one leaves 0.
        visits[index] += 1;
        // Storing index + 1 keeps index 0 distinguishable from the zero the storage starts with.
        records[index].id = index + 1;
    }
};

TEST(NativeArray, IsZeroFilledAndCreated) {
    for (ck::Allocation kind : {ck::Allocation::Scratch, ck::Allocation::Persistent}) {
        ck::NativeArray<Record> a(1000, kind);
        ASSERT_TRUE(a.isCreated());
        ASSERT_EQ(a.length(), 1000);
        for (const Record& r : a) {
            EXPECT_EQ(r.id, 0);
            EXPECT_FALSE(r.flag);
            EXPECT_EQ(r.value, 0.0f);
            EXPECT_EQ(r.wide, 0.0);
        }
    }
}

TEST(NativeArray, ZeroLengthIsCreatedButEmpty) {
    ck::NativeArray<int> a(0, ck::Allocation::Scratch);
    // Length alone cannot tell an empty array from a disposed one, since both report 0;
    // isCreated() is what separates them.
    EXPECT_TRUE(a.isCreated());
    EXPECT_EQ(a.length(), 0);
    EXPECT_EQ(a.begin(), a.end());
}

TEST(NativeArray, DisposeFreesAndReportsNotCreated) {
    ck::NativeArray<int> a(16, ck::Allocation::Scratch);
    a[3] = 7;
    a.dispose();
    EXPECT_FALSE(a.isCreated());
    EXPECT_EQ(a.length(), 0);
    a.dispose();  // a second dispose is harmless
    EXPECT_FALSE(a.isCreated());
}

TEST(NativeArray, MoveHandsOverStorage) {
    ck::NativeArray<int> a(4, ck::Allocation::Scratch);
    a[2] = 42;
    ck::NativeArray<int> b = std::move(a);
    // Reading the moved-from array is deliberate: the move must leave it in the same state as a
    // disposed one.
    EXPECT_FALSE(a.isCreated());
    ASSERT_TRUE(b.isCreated());
    EXPECT_EQ(b[2], 42);

    ck::NativeArray<int> c(8, ck::Allocation::Persistent);
    c = std::move(b);  // c's own block is freed, not leaked (the sanitizer build checks)
    EXPECT_EQ(c.length(), 4);
    EXPECT_EQ(c[2], 42);
}

TEST(NativeArrayDeathTest, OutOfRangeIndexStopsInEveryBuild) {
    // This style runs the death test's child by starting the test binary afresh, which avoids
    // forking a process that may have other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ck::NativeArray<int> a(3, ck::Allocation::Scratch);
    // Index 3 is the first one past a length of 3.
    EXPECT_DEATH(a[3] = 1, "out of range");
    EXPECT_DEATH(a.at(-1) = 1, "out of range");
    a.dispose();
    // Disposal drops the length to 0, so even index 0 is now out of range.
    EXPECT_DEATH(a[0] = 1, "out of range");
}

class ParallelForBatch : public ::testing::TestWithParam<int> {};

TEST_P(ParallelForBatch, StepsEveryIndexExactlyOnce) {
    const int batch = GetParam();
    ck::JobScheduler scheduler(0);
    constexpr int n = 10000;
    ck::NativeArray<int> visits(n, ck::Allocation::Scratch);
    ck::NativeArray<Record> records(n, ck::Allocation::Scratch);
    VisitJob job{visits.view(), records.view()};

    ck::JobHandle handle = ck::scheduleParallelFor(scheduler, job, n, batch);
    handle.complete();
    handle.complete();  // idempotent

    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(visits[i], 1) << "index " << i;
        ASSERT_EQ(records[i].id, i + 1) << "index " << i;
    }
}

// With n = 10000, a batch of 1 splits the range most finely, 64 leaves a remainder (156 * 64 =
// 9984, so 16 indices are left over), and 10000 covers the whole range at once.
INSTANTIATE_TEST_SUITE_P(BatchSizes, ParallelForBatch, ::testing::Values(1, 64, 10000));

TEST(ParallelFor, ZeroLengthCompletesWithoutStepping) {
    ck::JobScheduler scheduler(2);
    ck::NativeArray<int> visits(0, ck::Allocation::Scratch);
    ck::NativeArray<Record> records(0, ck::Allocation::Scratch);
    VisitJob job{visits.view(), records.view()};
    ck::JobHandle handle = ck::scheduleParallelFor(scheduler, job, 0, 1);
    handle.complete();
    EXPECT_TRUE(visits.isCreated());
}

// Each step takes a while, so a handle that did not wait would be gone long before the last one.
struct SlowJob {
    ck::ArrayView<int> done;
    std::atomic<int>* steps;
    void Execute(int index) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        done[index] = 1;
        // Relaxed order is enough for the count itself; nothing else is published through it.
        steps->fetch_add(1, std::memory_order_relaxed);
    }
};

TEST(ParallelFor, HandleDroppedWithoutCompleteStillWaits) {
    ck::JobScheduler scheduler(2);
    constexpr int n = 400;
    std::atomic<int> steps{0};
    ck::NativeArray<int> done(n, ck::Allocation::Scratch);
    SlowJob job{done.view(), &steps};
    { ck::JobHandle dropped = ck::scheduleParallelFor(scheduler, job, n, 1); }
    // The steps sleep for at least 400 * 200 us = 80 ms in total, so without the wait in the
    // handle's destructor this would read far less than n.
    EXPECT_EQ(steps.load(), n);
    done.dispose();  // a worker still writing would now write freed memory (the sanitizer build)
}

TEST(ParallelFor, ReassigningAHandleWaitsForTheOldJob) {
    ck::JobScheduler scheduler(2);
    constexpr int n = 200;
    std::atomic<int> steps{0};
    ck::NativeArray<int> done(n, ck::Allocation::Scratch);
    SlowJob job{done.view(), &steps};
    ck::JobHandle handle = ck::scheduleParallelFor(scheduler, job, n, 1);
    // Assigning an empty handle has to wait for the job still held before letting go of it.
    handle = ck::JobHandle{};
    EXPECT_EQ(steps.load(), n);
}

TEST(ParallelFor, SingleThreadSchedulerRunsStepsWhileWaiting) {
    ck::JobScheduler scheduler(1);
    EXPECT_EQ(scheduler.threadCount(), 1);
    constexpr int n = 100;
    ck::NativeArray<int> visits(n, ck::Allocation::Scratch);
    ck::NativeArray<Record> records(n, ck::Allocation::Scratch);
    VisitJob job{visits.view(), records.view()};
    ck::scheduleParallelFor(scheduler, job, n, 1).complete();
    for (int i = 0; i < n; ++i) ASSERT_EQ(visits[i], 1) << "index " << i;
}

TEST(ParallelFor, HandleMayOutliveItsScheduler) {
    constexpr int n = 100;
    std::atomic<int> steps{0};
    ck::NativeArray<int> done(n, ck::Allocation::Scratch);
    SlowJob job{done.view(), &steps};
    // Declared after the array, so it is destroyed first: a handle still waiting in its destructor
    // would find the storage alive.
    ck::JobHandle handle;
    {
        ck::JobScheduler scheduler(2);
        handle = ck::scheduleParallelFor(scheduler, job, n, 4);
    }
    handle.complete();
    EXPECT_EQ(steps.load(), n);
}

}  // namespace

// Cost of scheduling a parallel-for job and waiting for it, with a step that does nothing (as the
// enemy job's step does), over a native array of per-enemy-sized records. Arguments: the number of
// indices, then the scheduler's threads (1: the waiting thread alone, as the frame benchmarks run;
// 2: as headless runs of the game do; 0: one per hardware thread).
#include <benchmark/benchmark.h>

#include "platform/jobs/native_array.h"
#include "platform/jobs/parallel_for.h"

namespace {

struct Record {
    int id;
    bool dead;
    bool moving;
    float timer, damage, damageRate, speed;
};

struct EmptyJob {
    ck::ArrayView<Record> records;
    void Execute(int) {}
};

void scheduleAndComplete(benchmark::State& state, int batchSize) {
    ck::JobScheduler scheduler(static_cast<int>(state.range(1)));
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ck::NativeArray<Record> records(n, ck::Allocation::Scratch);
        EmptyJob job{records.view()};
        ck::scheduleParallelFor(scheduler, job, n, batchSize).complete();
        records.dispose();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_EmptyStepBatch1(benchmark::State& state) {
    scheduleAndComplete(state, 1);
}
void BM_EmptyStepBatch64(benchmark::State& state) {
    scheduleAndComplete(state, 64);
}

BENCHMARK(BM_EmptyStepBatch1)->ArgsProduct({{100, 1000, 10000}, {1, 2, 0}});
BENCHMARK(BM_EmptyStepBatch64)->ArgsProduct({{100, 1000, 10000}, {1, 2, 0}});

}  // namespace

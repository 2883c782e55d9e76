// Cost of scheduling a parallel-for job and waiting for it, with a step that does nothing (as the
// enemy job's step does), over a native array of per-enemy-sized records.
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
    ck::JobScheduler scheduler(0);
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

BENCHMARK(BM_EmptyStepBatch1)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_EmptyStepBatch64)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

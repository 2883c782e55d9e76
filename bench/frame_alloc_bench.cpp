// Heap allocations per frame of the assembled game, headless: frames 600..1200 of level 5 with a
// player aiming at the right colour (the shape of a real level: groups arriving, shots, deaths,
// the pool). Only the frame itself is counted (GameSession::advance), not the player's looking.
//
//   BM_Level5Allocations   counters: mean, median, p90 and max allocations per frame, and the
//                          share of frames that allocated nothing. Shots take their effects from
//                          the pool, notifications and routines allocate nothing, the pool's
//                          queues reuse their storage and entering an animation state copies
//                          nothing; what still allocates is the pool growing (new clones: their
//                          objects, names, components and particle storage). The weapons' ray casts and sphere overlaps
//                          answer into lists the weapons keep, and a body joining the physics
//                          world takes the entry of one that left.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench/level_start.h"
#include "tests/game/scene/session_player.h"

// The replacements below pair malloc with free by design; the compiler sees only the names.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Every allocation of the program, from any thread (the job workers included).
std::atomic<std::uint64_t> allocations{0};

}  // namespace

void* operator new(std::size_t n) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void* operator new(std::size_t n, std::align_val_t a) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const std::size_t align = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(align, (n + align - 1) / align * align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return operator new(n, a);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace {

using bench::kFrame;

void BM_Level5Allocations(benchmark::State& state) {
    std::vector<std::uint64_t> perFrame;
    for (auto _ : state) {
        std::string error;
        auto session = bench::sessionInLevel(5, error);
        if (!error.empty()) state.SkipWithError("Play could not be tapped");
        session_test::AimingPlayer player(*session);
        perFrame.clear();
        perFrame.reserve(600);
        for (int f = 0; f < 1200; ++f) {
            player.beforeFrame();
            const std::uint64_t before = allocations.load(std::memory_order_relaxed);
            session->advance(kFrame);
            const std::uint64_t made = allocations.load(std::memory_order_relaxed) - before;
            if (f >= 600) perFrame.push_back(made);
        }
    }
    std::vector<std::uint64_t> sorted = perFrame;
    std::sort(sorted.begin(), sorted.end());
    double sum = 0;
    for (std::uint64_t n : sorted) sum += static_cast<double>(n);
    const auto at = [&](double q) {
        return static_cast<double>(sorted[static_cast<std::size_t>(q * (sorted.size() - 1))]);
    };
    const double none =
        static_cast<double>(std::count(sorted.begin(), sorted.end(), std::uint64_t{0}));
    state.counters["mean"] = sum / static_cast<double>(sorted.size());
    state.counters["median"] = at(0.5);
    state.counters["p90"] = at(0.9);
    state.counters["max"] = static_cast<double>(sorted.back());
    state.counters["zero%"] = 100 * none / static_cast<double>(sorted.size());
}
BENCHMARK(BM_Level5Allocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// prefetch(): asks the processor to start loading memory that a loop will read a few turns later.
//
// Scene objects and components are separate heap blocks, so a loop over thousands of them (hooks,
// pose walks, the enemy job's copy) waits on a cache miss at almost every one. Asking for the next
// ones' memory while the current one is worked on overlaps those waits. A hint only: it never
// faults (any address may be given, null included) and changes no result.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ck {

inline void prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
    // The compiler counts a prefetch as no work: at -O2 it drops a loop whose body is only
    // prefetches (as prefetchBefore's is), which left the per-step pose push with none at all.
    // An empty statement it must keep, fed the address, keeps the loop and its prefetches.
    asm volatile("" : : "r"(p));
#else
    (void)p;
#endif
}

// Every cache line that holds a byte of [p - before, p + bytes). Null asks for nothing. Line
// addresses are worked out as integers: they may lie outside the block p points into.
inline void prefetchBefore(const void* p, std::size_t before, std::size_t bytes) {
    if (!p || before + bytes == 0) return;
    constexpr std::uintptr_t kLine = 64;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    const auto first = (at - before) & ~(kLine - 1);
    const auto last = (at + bytes - 1) & ~(kLine - 1);
    for (std::uintptr_t line = first; line <= last; line += kLine)
        prefetch(reinterpret_cast<const void*>(line));
}

// Every cache line that holds a byte of [p, p + bytes). Null asks for nothing.
inline void prefetch(const void* p, std::size_t bytes) {
    prefetchBefore(p, 0, bytes);
}

// Every cache line that holds a byte of [from, to), for the fields of one object between two
// members.
inline void prefetchBetween(const void* from, const void* to) {
    const auto a = reinterpret_cast<std::uintptr_t>(from);
    const auto b = reinterpret_cast<std::uintptr_t>(to);
    if (b > a) prefetch(from, b - a);
}

}  // namespace ck

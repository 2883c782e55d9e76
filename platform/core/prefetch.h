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
#else
    (void)p;
#endif
}

// Every cache line that holds a byte of [p, p + bytes). Null asks for nothing.
inline void prefetch(const void* p, std::size_t bytes) {
    if (!p || bytes == 0) return;
    constexpr std::uintptr_t kLine = 64;
    // Line addresses are worked out as integers: they may lie outside the block p points into.
    const auto first = reinterpret_cast<std::uintptr_t>(p) & ~(kLine - 1);
    const auto last = (reinterpret_cast<std::uintptr_t>(p) + bytes - 1) & ~(kLine - 1);
    for (std::uintptr_t line = first; line <= last; line += kLine)
        prefetch(reinterpret_cast<const void*>(line));
}

}  // namespace ck

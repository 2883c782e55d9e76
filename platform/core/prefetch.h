// prefetch(): asks the processor to start loading memory that a loop will read a few turns later.
//
// Scene objects and components are separate heap blocks, so a loop over thousands of them (hooks,
// pose walks, the enemy job's copy) waits on a cache miss at almost every one. Asking for the next
// ones' memory while the current one is worked on overlaps those waits. A hint only: it never
// faults (any address may be given, null included) and changes no result.
#pragma once

#include <cstddef>

namespace ck {

inline void prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// The first `bytes` bytes from p, one cache line at a time.
inline void prefetch(const void* p, std::size_t bytes) {
    const char* c = static_cast<const char*>(p);
    for (std::size_t at = 0; at < bytes; at += 64) prefetch(c + at);
}

}  // namespace ck

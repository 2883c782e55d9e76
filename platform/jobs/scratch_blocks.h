// Scratch blocks: the cache-aligned allocator that native arrays' scratch memory comes from. Each
// build takes one backend: tbb/ (the job library's allocator) or web/ (the aligned operator new,
// for the browser build, which has no job library).
#pragma once

#include <cstddef>

namespace ck::detail {

// Scratch blocks are aligned to a cache line, so that workers writing neighbouring blocks do not
// fight over one line.
inline constexpr std::size_t kScratchAlignment = 64;

void* cacheAlignedAllocate(std::size_t bytes);
void cacheAlignedRelease(void* block, std::size_t bytes) noexcept;

}  // namespace ck::detail

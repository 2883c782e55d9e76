// Scratch blocks from the job library's cache-aligned allocator.
#include "platform/jobs/scratch_blocks.h"

#include <oneapi/tbb/cache_aligned_allocator.h>

namespace ck::detail {

void* cacheAlignedAllocate(std::size_t bytes) {
    return tbb::cache_aligned_allocator<std::byte>().allocate(bytes);
}

void cacheAlignedRelease(void* block, std::size_t bytes) noexcept {
    tbb::cache_aligned_allocator<std::byte>().deallocate(static_cast<std::byte*>(block), bytes);
}

}  // namespace ck::detail

// Scratch blocks in the browser build, which has no job library: the aligned operator new.
#include "platform/jobs/scratch_blocks.h"

#include <new>

namespace ck::detail {

void* cacheAlignedAllocate(std::size_t bytes) {
    return ::operator new (bytes, std::align_val_t{kScratchAlignment});
}

void cacheAlignedRelease(void* block, std::size_t bytes) noexcept {
    ::operator delete (block, bytes, std::align_val_t{kScratchAlignment});
}

}  // namespace ck::detail

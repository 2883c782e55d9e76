// Zero-filled blocks for native arrays: scratch blocks come from the build's cache-aligned
// allocator (scratch_blocks.h: the job library's on the desktop, the aligned operator new in the
// browser, where jobs run on the calling thread), persistent ones from the aligned global
// operator new.
#include "platform/jobs/job_memory.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/jobs/scratch_blocks.h"

namespace ck::detail {

namespace {

constexpr std::size_t kCacheLine = kScratchAlignment;

}  // namespace

void* allocateZeroed(Allocation kind, std::size_t bytes, std::size_t alignment) {
    assert(alignment != 0 && (alignment & (alignment - 1)) == 0);
    if (bytes == 0) return nullptr;
    void* block = nullptr;
    if (kind == Allocation::Scratch && alignment <= kCacheLine) {
        block = cacheAlignedAllocate(bytes);
    } else {
        block = ::operator new (bytes, std::align_val_t{std::max(alignment, kCacheLine)});
    }
    std::memset(block, 0, bytes);
    return block;
}

void releaseBlock(Allocation kind, void* block, std::size_t bytes, std::size_t alignment) noexcept {
    if (block == nullptr) return;
    if (kind == Allocation::Scratch && alignment <= kCacheLine) {
        cacheAlignedRelease(block, bytes);
    } else {
        ::operator delete (block, bytes, std::align_val_t{std::max(alignment, kCacheLine)});
    }
}

void nativeIndexOutOfRange(long long index, int length) noexcept {
    std::fprintf(stderr, "native array index %lld out of range [0, %d)\n", index, length);
    assert(false && "native array index out of range");
    std::abort();
}

}  // namespace ck::detail

// Zero-filled blocks for native arrays: scratch blocks come from the job library's cache-aligned
// allocator, persistent ones from the aligned global operator new. A build without the job
// library (CK_NO_TBB: the browser build, where jobs run on the calling thread) takes scratch
// blocks from the aligned operator new as well.
#include "platform/jobs/job_memory.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#ifndef CK_NO_TBB
#include <oneapi/tbb/cache_aligned_allocator.h>
#endif

namespace ck::detail {

namespace {

constexpr std::size_t kCacheLine = 64;

#ifdef CK_NO_TBB
void* cacheAlignedAllocate(std::size_t bytes) {
    return ::operator new (bytes, std::align_val_t{kCacheLine});
}
void cacheAlignedRelease(void* block, std::size_t bytes) noexcept {
    ::operator delete (block, bytes, std::align_val_t{kCacheLine});
}
#else
void* cacheAlignedAllocate(std::size_t bytes) {
    return tbb::cache_aligned_allocator<std::byte>().allocate(bytes);
}
void cacheAlignedRelease(void* block, std::size_t bytes) noexcept {
    tbb::cache_aligned_allocator<std::byte>().deallocate(static_cast<std::byte*>(block), bytes);
}
#endif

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

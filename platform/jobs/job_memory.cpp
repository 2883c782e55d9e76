// Zero-filled blocks for native arrays: scratch blocks come from the job library's cache-aligned
// allocator, persistent ones from the aligned global operator new.
#include "platform/jobs/job_memory.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <oneapi/tbb/cache_aligned_allocator.h>

namespace ck::detail {

namespace {

constexpr std::size_t kCacheLine = 64;

}  // namespace

void* allocateZeroed(Allocation kind, std::size_t bytes, std::size_t alignment) {
    assert(alignment != 0 && (alignment & (alignment - 1)) == 0);
    if (bytes == 0) return nullptr;
    void* block = nullptr;
    if (kind == Allocation::Scratch && alignment <= kCacheLine) {
        block = tbb::cache_aligned_allocator<std::byte>().allocate(bytes);
    } else {
        block = ::operator new (bytes, std::align_val_t{std::max(alignment, kCacheLine)});
    }
    std::memset(block, 0, bytes);
    return block;
}

void releaseBlock(Allocation kind, void* block, std::size_t bytes, std::size_t alignment) noexcept {
    if (block == nullptr) return;
    if (kind == Allocation::Scratch && alignment <= kCacheLine) {
        tbb::cache_aligned_allocator<std::byte>().deallocate(static_cast<std::byte*>(block), bytes);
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

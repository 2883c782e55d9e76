// Raw, zero-filled memory blocks for job data.
//
// Native arrays draw their storage from here so that the allocation policy (and the library behind
// it) stays out of the headers the game includes. Scratch memory is meant for data that a job works
// on and that is freed within the same frame; it is cache-line aligned so that workers writing
// neighbouring blocks do not fight over one line.
#pragma once

#include <cstddef>

namespace ck {

// Where a native array's storage comes from.
enum class Allocation {
    Scratch,     // job data built, used and freed within one frame
    Persistent,  // data that outlives a frame
};

namespace detail {

// Returns a zero-filled block of `bytes` bytes aligned to at least `alignment` (a power of two), or
// nullptr when `bytes` is 0. Fails with std::bad_alloc like operator new.
void* allocateZeroed(Allocation kind, std::size_t bytes, std::size_t alignment);

// Frees a block from allocateZeroed with the same kind, size and alignment. nullptr is ignored.
void releaseBlock(Allocation kind, void* block, std::size_t bytes, std::size_t alignment) noexcept;

// Reports an out-of-range native array index and ends the program; never returns. Indexing bugs in
// job data would otherwise corrupt memory on a worker thread, far from their cause.
[[noreturn]] void nativeIndexOutOfRange(long long index, int length) noexcept;

}  // namespace detail
}  // namespace ck

// NativeArray<T>: a fixed-length, zero-filled array of plain records that jobs can work on.
//
// Jobs run on worker threads and must not touch scene objects, so the main thread copies the state
// a job needs into one contiguous native array, schedules the job over it, waits, and reads the
// results back. The array owns its block (move-only) and frees it in dispose() or, at the latest,
// in its destructor. Every element access is bounds-checked in every build: an out-of-range index
// asserts in debug builds and ends the program in release builds instead of touching memory that is
// not the array's.
#pragma once

#include <cassert>
#include <cstddef>
#include <limits>
#include <type_traits>

#include "platform/jobs/job_memory.h"

namespace ck {

// A non-owning, bounds-checked view of a native array's elements, for job structs to hold. It is
// valid while the array it came from is neither disposed nor moved from.
template <class T>
class ArrayView {
public:
    ArrayView() = default;
    ArrayView(T* data, int length) : data_(data), length_(length) {}

    int length() const { return length_; }
    T& at(int index) const {
        if (index < 0 || index >= length_) detail::nativeIndexOutOfRange(index, length_);
        return data_[index];
    }
    T& operator[](int index) const { return at(index); }
    T* begin() const { return data_; }
    T* end() const { return data_ + length_; }

private:
    T* data_ = nullptr;
    int length_ = 0;
};

template <class T>
class NativeArray {
    // Elements are created by zero-filling raw memory and freed without destructors.
    static_assert(std::is_trivially_copyable_v<T>, "native arrays hold plain records only");

public:
    // Not created: no storage, length 0.
    NativeArray() = default;

    // `length` zero-filled elements. A length of 0 gives a created, empty array. A negative length
    // is a programmer error; release builds treat it as 0.
    NativeArray(int length, Allocation kind) : kind_(kind), created_(true) {
        assert(length >= 0 && "negative native array length");
        if (length <= 0) return;
        constexpr auto maxLength = std::numeric_limits<std::size_t>::max() / sizeof(T);
        assert(static_cast<std::size_t>(length) <= maxLength);
        if (static_cast<std::size_t>(length) > maxLength) return;
        data_ = static_cast<T*>(detail::allocateZeroed(kind, bytes(length), alignof(T)));
        length_ = length;
    }

    NativeArray(const NativeArray&) = delete;
    NativeArray& operator=(const NativeArray&) = delete;
    NativeArray(NativeArray&& other) noexcept { take(other); }
    NativeArray& operator=(NativeArray&& other) noexcept {
        if (this != &other) {
            dispose();
            take(other);
        }
        return *this;
    }
    ~NativeArray() { dispose(); }

    // Frees the storage now. Afterwards the array is not created and has length 0; disposing again
    // does nothing.
    void dispose() noexcept {
        if (!created_) return;
        detail::releaseBlock(kind_, data_, bytes(length_), alignof(T));
        data_ = nullptr;
        length_ = 0;
        created_ = false;
    }

    bool isCreated() const { return created_; }
    int length() const { return length_; }
    Allocation allocation() const { return kind_; }

    T& at(int index) {
        if (index < 0 || index >= length_) detail::nativeIndexOutOfRange(index, length_);
        return data_[index];
    }
    const T& at(int index) const { return const_cast<NativeArray*>(this)->at(index); }
    T& operator[](int index) { return at(index); }
    const T& operator[](int index) const { return at(index); }

    T* begin() { return data_; }
    T* end() { return data_ + length_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + length_; }

    // A view on the same memory, for a job struct to hold while the job runs.
    ArrayView<T> view() { return ArrayView<T>(data_, length_); }

private:
    static std::size_t bytes(int length) { return static_cast<std::size_t>(length) * sizeof(T); }

    void take(NativeArray& other) noexcept {
        data_ = other.data_;
        length_ = other.length_;
        kind_ = other.kind_;
        created_ = other.created_;
        other.data_ = nullptr;
        other.length_ = 0;
        other.created_ = false;
    }

    T* data_ = nullptr;
    int length_ = 0;
    Allocation kind_ = Allocation::Scratch;
    bool created_ = false;
};

}  // namespace ck

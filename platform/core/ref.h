// Ref<T>: a weak reference to a scene object or component.
//
// Scene objects are owned by the scene (roots) and by their parents (children); components by
// their object. Game code never owns them, it keeps Refs. A Ref to something that has been
// destroyed reads as absent (null) once the destruction has happened at the end of the frame, so a
// reference can never dangle. Raw pointers from get() are valid for the rest of the current frame
// phase: nothing is freed except by the scene at the end of a frame.
//
// get() only checks that the target is still alive; it does not take a share of its ownership
// (no atomic increment and decrement per call), and returns the pointer kept beside the weak one.
// That is as safe as locking was: the share a lock took ended with the call anyway, so the caller
// already relied on the scene, the only owner, freeing nothing before the frame ends. Game code
// follows thousands of Refs per physics step.
#pragma once

#include <cassert>
#include <cstddef>
#include <memory>
#include <type_traits>

#include "platform/core/prefetch.h"

namespace ck {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(std::weak_ptr<T> p) : p_(std::move(p)), raw_(p_.lock().get()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : p_(other.weak()), raw_(other.get()) {}

    // The referenced thing, or nullptr when absent.
    T* get() const { return p_.expired() ? nullptr : raw_; }
    explicit operator bool() const { return !p_.expired(); }
    T* operator->() const {
        T* t = get();
        assert(t && "dereferencing an absent Ref");
        return t;
    }
    T& operator*() const { return *operator->(); }
    void reset() {
        p_.reset();
        raw_ = nullptr;
    }
    const std::weak_ptr<T>& weak() const { return p_; }
    // Starts loading the referenced thing and the reference count that std::make_shared puts just
    // before it, for loops over many Refs (see prefetch.h). A hint only: fine on any Ref, absent
    // or not.
    void prefetch(std::size_t bytes = 128) const {
        if (raw_) prefetchBefore(raw_, kCountBytes, bytes);
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    static constexpr std::size_t kCountBytes = 16;
    std::weak_ptr<T> p_;
    T* raw_ = nullptr;  // what p_ points at; read only while p_ has not expired
};

// Casts a Ref to a derived component type; absent when the referenced thing is not a U.
template <class U, class T>
Ref<U> refCast(const Ref<T>& r) {
    return Ref<U>(std::dynamic_pointer_cast<U>(r.weak().lock()));
}

}  // namespace ck

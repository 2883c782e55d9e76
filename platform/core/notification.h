// Notification<Args...>: a multicast list of handlers, called in subscription order.
//
// Delivery works on a snapshot of the list, so a handler that subscribes or unsubscribes during a
// delivery changes the next delivery, not this one. Handlers are identified by (object, member
// function), so unsubscribing needs the same pair. A handler on a component is held weakly: once
// the component is destroyed it is skipped and dropped.
#pragma once

#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"

namespace ck {

template <class... Args>
class Notification {
public:
    template <class C>
    void subscribe(C& target, void (C::*method)(Args...)) {
        Entry e;
        e.key = keyOf(target, method);
        if constexpr (std::is_base_of_v<Component, C>) {
            e.owner = target.weak_from_this();
            e.watched = true;
        }
        e.target = &target;
        e.call = &callMember<C>;
        entries_.push_back(std::move(e));
    }
    // Removes the last subscription of this (object, method) pair, if any.
    template <class C>
    void unsubscribe(C& target, void (C::*method)(Args...)) {
        Key k = keyOf(target, method);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (it->key == k) {
                entries_.erase(std::next(it).base());
                return;
            }
        }
    }
    bool hasSubscribers() const { return !entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

    void invoke(Args... args) {
        if (entries_.empty()) return;
        // Shots and hits raise these many times a frame: the outermost delivery copies the list
        // into storage kept for the purpose, and only a delivery nested in another (a handler
        // raising the same notification) needs storage of its own.
        std::vector<Entry> nested;
        std::vector<Entry>& snapshot = delivering_ ? nested : snapshot_;
        snapshot.assign(entries_.begin(), entries_.end());
        const bool outermost = !delivering_;
        delivering_ = true;
        bool dropped = false;
        for (const Entry& e : snapshot) {
            if (e.gone()) {
                dropped = true;
                continue;
            }
            e.call(e.target, e.key.method, args...);
        }
        if (outermost) {
            delivering_ = false;
            snapshot_.clear();  // holds no component alive longer than the delivery
        }
        if (dropped) std::erase_if(entries_, [](const Entry& e) { return e.gone(); });
    }
    void operator()(Args... args) { invoke(args...); }

private:
    struct Key {
        const void* object = nullptr;
        unsigned char method[2 * sizeof(void*)] = {};
        bool operator==(const Key& o) const {
            return object == o.object && std::memcmp(method, o.method, sizeof method) == 0;
        }
    };
    // A handler is its target and a plain function that calls the member function kept in the
    // key: copying one allocates nothing.
    using Call = void (*)(void* target, const unsigned char* method, Args... args);
    struct Entry {
        Key key;
        void* target = nullptr;
        Call call = nullptr;
        std::weak_ptr<Component> owner;  // for targets that are components
        bool watched = false;            // the target is a component, held through `owner`
        bool gone() const { return watched && owner.expired(); }
    };
    template <class C>
    static void callMember(void* target, const unsigned char* method, Args... args) {
        void (C::*m)(Args...);
        std::memcpy(&m, method, sizeof m);
        (static_cast<C*>(target)->*m)(args...);
    }
    template <class C, class M>
    static Key keyOf(C& target, M method) {
        static_assert(sizeof(M) <= sizeof(Key::method), "unsupported member pointer size");
        Key k;
        k.object = static_cast<const void*>(&target);
        std::memcpy(k.method, &method, sizeof(M));
        return k;
    }

    std::vector<Entry> entries_;
    std::vector<Entry> snapshot_;  // the outermost delivery's copy of entries_
    bool delivering_ = false;
};

}  // namespace ck

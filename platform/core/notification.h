// Notification<Args...>: a multicast list of handlers, called in subscription order.
//
// Delivery works on a snapshot of the list, so a handler that subscribes or unsubscribes during a
// delivery changes the next delivery, not this one. Handlers are identified by (object, member
// function), so unsubscribing needs the same pair. A handler on a component is held weakly: once
// the component is destroyed it is skipped and dropped.
#pragma once

#include <cstring>
#include <functional>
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
            std::weak_ptr<Component> weak = target.weak_from_this();
            e.alive = [weak] { return !weak.expired(); };
        }
        C* t = &target;
        e.call = [t, method](Args... a) { (t->*method)(a...); };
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
        auto snapshot = entries_;
        bool dropped = false;
        for (auto& e : snapshot) {
            if (e.alive && !e.alive()) {
                dropped = true;
                continue;
            }
            e.call(args...);
        }
        if (dropped) std::erase_if(entries_, [](const Entry& e) { return e.alive && !e.alive(); });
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
    struct Entry {
        Key key;
        std::function<bool()> alive;  // empty for targets that are not components
        std::function<void(Args...)> call;
    };
    template <class C, class M>
    static Key keyOf(C& target, M method) {
        static_assert(sizeof(M) <= sizeof(Key::method), "unsupported member pointer size");
        Key k;
        k.object = static_cast<const void*>(&target);
        std::memcpy(k.method, &method, sizeof(M));
        return k;
    }

    std::vector<Entry> entries_;
};

}  // namespace ck

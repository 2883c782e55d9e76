// Button: a control the player taps, with two kinds of press handlers.
//
//   bindPress(...)        handlers the scene binds when it is built; they stay for the whole run.
//   addPressHandler(...)  handlers that game code adds at run time; removeAddedHandlers() clears
//                         these and only these (the shop rebinds its item buttons this way).
// press() calls every scene-bound handler in the order bound, then every added handler in the
// order added, over a snapshot taken when the press starts: a handler that removes or adds
// handlers (the shop's purchase rebinding its own button) changes the next press, not this one.
// press() itself ignores `interactable` (code may press a button directly); taps from the player
// and from scripts go through UiInput, which only presses shown, interactable buttons.
//
// Handlers on a component are held weakly: a handler whose component has been destroyed is
// skipped. Lambdas should capture ck::Ref, never raw pointers or references to scene objects.
// A cloned button copies both lists as they are (the handlers are not redirected to the clone).
#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ck {

class Button final : public Cloneable<Button> {
public:
    using Handler = std::function<void()>;

    // How the renderer shows the button: Held while the player's finger is down on it.
    enum class Look { Normal, Held, Disabled };

    bool interactable = true;
    // Multiplied with the button's image tint in each look.
    Color normalTint{1, 1, 1, 1};
    Color heldTint{0.78f, 0.78f, 0.78f, 1};
    Color disabledTint{0.6f, 0.6f, 0.6f, 0.6f};

    void bindPress(Handler h) { bound_.push_back(std::move(h)); }
    template <class C>
    void bindPress(C& target, void (C::*method)()) {
        bound_.push_back(weakCall(target, method));
    }
    void addPressHandler(Handler h) { added_.push_back(std::move(h)); }
    template <class C>
    void addPressHandler(C& target, void (C::*method)()) {
        added_.push_back(weakCall(target, method));
    }
    void removeAddedHandlers() { added_.clear(); }
    std::size_t boundHandlerCount() const { return bound_.size(); }
    std::size_t addedHandlerCount() const { return added_.size(); }

    void press();
    // Presses so far (direct and tapped), for diagnostics and tests.
    std::uint64_t pressCount() const { return presses_; }

    Look look() const;
    bool held() const { return held_; }
    void setHeld(bool on) { held_ = on; }

private:
    template <class C>
    static Handler weakCall(C& target, void (C::*method)()) {
        static_assert(std::is_base_of_v<Component, C>,
                      "press handlers bound by member are on components");
        std::weak_ptr<Component> weak = target.weak_from_this();
        assert(!weak.expired() && "bind handlers to components attached to an object");
        C* t = &target;
        return [weak, t, method] {
            if (auto alive = weak.lock()) (t->*method)();
        };
    }

    std::vector<Handler> bound_;
    std::vector<Handler> added_;
    std::uint64_t presses_ = 0;
    bool held_ = false;
};

}  // namespace ck

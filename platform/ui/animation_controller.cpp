// AnimationController states and flags.
#include "platform/ui/animation_controller.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace ck {

// State names are unique: adding a name again overwrites that state in place, so a pointer from
// findState must not be relied on across this call.
void AnimationController::addState(AnimationState state) {
    auto it = std::find_if(states_.begin(), states_.end(),
                           [&](const AnimationState& s) { return s.name == state.name; });
    if (it != states_.end())
        *it = std::move(state);
    else
        states_.push_back(std::move(state));
}

const AnimationState* AnimationController::findState(std::string_view name) const {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

// The name becomes current and enters the history before the lookup, so an unknown state is still
// recorded but has no enter effects.
void AnimationController::play(std::string_view stateName) {
    current_ = std::string(stateName);
    stateTime_ = 0;
    if (history_.size() >= kHistoryLimit) history_.erase(history_.begin());
    history_.push_back(current_);
    const AnimationState* s = findState(stateName);
    if (!s) return;
    // Copy: the enter effect may add states or play another one.
    AnimationState entered = *s;
    // Targets switch before onEnter runs, so the effect sees them already changed; references that
    // no longer resolve are skipped.
    for (auto& [target, on] : entered.activations)
        if (Object* o = target.get()) o->setActivation(on);
    if (entered.onEnter) entered.onEnter(*this);
}

// Notifies only when the value read through flag() changes: setting an unset flag to false stores
// it silently, a later true notifies, and a second true does not.
void AnimationController::setFlag(std::string_view name, bool value) {
    auto it =
        std::find_if(flags_.begin(), flags_.end(), [&](const auto& f) { return f.first == name; });
    bool changed;
    if (it == flags_.end()) {
        flags_.emplace_back(std::string(name), value);
        changed = value;  // unset flags read false
    } else {
        changed = it->second != value;
        it->second = value;
    }
    if (changed && onFlagChanged) {
        // The copy keeps the running handler alive if it replaces onFlagChanged.
        auto notify = onFlagChanged;
        notify(*this, name, value);
    }
}

bool AnimationController::flag(std::string_view name) const {
    for (auto& [n, v] : flags_)
        if (n == name) return v;
    return false;
}

void AnimationController::remapRefs(const RefRemap& r) {
    for (auto& s : states_)
        for (auto& a : s.activations) r(a.first);
}

// Every activation restarts the entry state from time zero.
void AnimationController::onActivate() {
    if (!entryState.empty()) play(entryState);
}

void AnimationController::onFrame() {
    // Scaled time, so state time stands still while timeScale is 0.
    stateTime_ += scene().clock().deltaTime;
}

}  // namespace ck

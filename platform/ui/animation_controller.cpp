// AnimationController states and flags.
#include "platform/ui/animation_controller.h"

#include <algorithm>

#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace ck {

void AnimationController::addState(AnimationState state) {
    auto it = std::find_if(states_.begin(), states_.end(),
                           [&](const AnimationState& s) { return s.name == state.name; });
    if (it != states_.end()) {
        *it = std::move(state);
        ++replaced_[static_cast<std::size_t>(it - states_.begin())];
    } else {
        states_.push_back(std::move(state));
        replaced_.push_back(0);
    }
}

const AnimationState* AnimationController::findState(std::string_view name) const {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

void AnimationController::play(std::string_view stateName) {
    current_ = std::string(stateName);
    stateTime_ = 0;
    if (history_.size() >= kHistoryLimit) history_.erase(history_.begin());
    history_.push_back(current_);
    const AnimationState* s = findState(stateName);
    if (!s) return;
    // What is entered is the state as it is now, though the hooks of the activations and the
    // enter effect may add states (moving them in memory) or replace this one. The activations
    // are copied (usually none: nothing to allocate); the enter effect is taken out of its place
    // for the call, without a copy, and put back unless the state was replaced meanwhile.
    const auto index = static_cast<std::size_t>(s - states_.data());
    const std::uint64_t version = replaced_[index];
    const std::vector<std::pair<Ref<Object>, bool>> activations = s->activations;
    std::function<void(AnimationController&)> onEnter = std::move(states_[index].onEnter);
    states_[index].onEnter = nullptr;
    for (auto& [target, on] : activations)
        if (Object* o = target.get()) o->setActivation(on);
    if (onEnter) onEnter(*this);
    if (replaced_[index] == version) states_[index].onEnter = std::move(onEnter);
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

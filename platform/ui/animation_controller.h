// AnimationController: plays named states and holds boolean flags for an object's animations.
//
// The game asks for states by name ("Select", "UnSelecet") and raises flags ("Attacking"); what a
// state does is scene data, given as AnimationState entries:
//   - activations: objects shown or hidden when the state is entered (the shop's tabs decide this
//     way which page's buttons are visible), redirected into the clone when cloned;
//   - onEnter: any further effect, called with the controller (so it can reach its own object
//     without capturing one).
// play() enters a state whether or not it was declared (an undeclared state has no effect) and
// whether or not the controller is enabled; it is recorded as lastPlayed() and in history().
// The component's enabled flag says whether the animation runs (stateTime() advances each frame
// only while the controller is active); enemies switch it off when they collapse.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {

class Object;
class AnimationController;

struct AnimationState {
    std::string name;
    std::vector<std::pair<Ref<Object>, bool>> activations;
    std::function<void(AnimationController&)> onEnter;
};

class AnimationController : public Cloneable<AnimationController> {
public:
    // Entries kept in history(); older ones are dropped.
    static constexpr std::size_t kHistoryLimit = 64;

    void addState(AnimationState state);
    const AnimationState* findState(std::string_view name) const;

    void play(std::string_view stateName);
    // The state most recently played, or "" before any.
    const std::string& lastPlayed() const { return current_; }
    // Played states, oldest first (bounded by kHistoryLimit).
    const std::vector<std::string>& history() const { return history_; }
    void clearHistory() { history_.clear(); }
    // Seconds of scaled time the controller has run in the current state.
    float stateTime() const { return stateTime_; }

    // Flags read false until set.
    void setFlag(std::string_view name, bool value);
    bool flag(std::string_view name) const;
    const std::vector<std::pair<std::string, bool>>& flags() const { return flags_; }
    // Called after a flag changes value (not when it is set to what it already was).
    std::function<void(AnimationController&, std::string_view flag, bool value)> onFlagChanged;

    // State played each time the object becomes active, if not empty.
    std::string entryState;

    void remapRefs(const RefRemap& r) override;
    void onActivate() override;
    void onFrame() override;

private:
    std::vector<AnimationState> states_;
    std::vector<std::uint64_t> replaced_;  // per state: how often addState replaced it
    std::vector<std::pair<std::string, bool>> flags_;
    std::vector<std::string> history_;
    std::string current_;
    float stateTime_ = 0;
};

}  // namespace ck

// FirstPlayHints: short hints over the running level for a player who has never finished one,
// each shown until the player has done what it says once:
//   1. hold to fire                      done when the weapon fires
//   2. let go to flip the colour         done when the ammunition's colour changes
//   3. hit each enemy in its own colour  done at the first kill
//   4. right hits fill the meter...      done when rage mode starts
//   5. the boss heals on the wrong colour  shown once the boss is on the field, ahead of the rest
// The end of the first level ends them all: the first play is over. A save that has finished a
// level shows none, unless the player switches the hints on again in Settings (from the first).
//
// The hints only read the game; they never pause it and take no press (the label and its card
// are no raycast targets). The progress is kept in the Settings record (hintStep, and the boss's
// hint as the last step).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "game/core/bullet_type.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class Object;
class TextLabel;
}  // namespace ck

class SettingsPanel;

inline constexpr std::array<std::string_view, 5> kHintTexts{
    "Hold to fire", "Let go to flip the colour", "Hit each enemy in its own colour",
    "Right hits fill the meter: rage makes every hit count", "The boss heals on the wrong colour"};

class FirstPlayHints : public ck::Cloneable<FirstPlayHints> {
public:
    // The label `Hint` and the card it sits on (shown together), the play screen it belongs to.
    ck::Ref<ck::TextLabel> hint;
    ck::Ref<ck::Object> card;
    ck::Ref<ck::Object> play;
    ck::Ref<SettingsPanel> settings;

    // The hint shown now (0-based), or -1.
    int shownHint() const { return shown_; }

    void onFirstFrame() override;
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    void show(int which);
    // Whether the hints may show at all for this save in this run.
    bool wanted() const;

    int shown_ = -1;
    bool finishedBefore_ = false;
    int restartsSeen_ = 0;
    bool wasPlaying_ = false;
    bool haveColour_ = false;
    bulletType colour_ = bulletType::Red;
};

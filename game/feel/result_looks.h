// The result screen read at a glance, in looks only (the result step's rules stay as they are):
//
// UnlockNotice: when this result unlocks a castle or a weapon, a ribbon reads "Unlocked!" across
// the top of the item's picture and another names it and points to the shop ("Stone Castle: in
// the Shop now"). It notes the unlock counters of the saved record as the screen opens (before the
// result step runs: it sits before ResultManager on the panel) and compares them one frame later.
//
// BonusPanelLook: the bonus panel's bar swings whether or not there is anything to press. While
// its button is hidden (nothing to collect) the panel is dimmed and a note of its own says so;
// when the button is shown the panel is at full strength and the note goes. (The panel's "Bonus"
// text is the scene's own and is left alone.)
#pragma once

#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class Image;
class Object;
class TextLabel;
}  // namespace ck

class UnlockNotice : public ck::Cloneable<UnlockNotice> {
public:
    ck::Ref<ck::Object> banner;  // the "Unlocked!" ribbon
    ck::Ref<ck::Object> hint;    // the ribbon that names the item and points to the shop
    ck::Ref<ck::TextLabel> hintText;

    void onActivate() override;
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    void show(bool on);
    bool pending_ = false;
    std::int32_t towersBefore_ = 0, weaponsBefore_ = 0;
};

class BonusPanelLook : public ck::Cloneable<BonusPanelLook> {
public:
    ck::Ref<ck::Object> button;
    ck::Ref<ck::Image> card;
    ck::Ref<ck::Object> note;

    void onActivate() override { onFrame(); }
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;
};

// The bonus panel's note while there is nothing to collect, and the unlock ribbon's text.
inline constexpr const char* kNothingToCollect = "Just for luck: nothing to collect";
inline constexpr const char* kUnlockedBanner = "Unlocked!";

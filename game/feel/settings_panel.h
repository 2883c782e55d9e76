// SettingsPanel: the settings screen, opened from the menu and from the pause screen, and the
// keeper of the player's Settings while the game runs. Every change is stored at once (the
// "Settings" key) and the sound's master volume follows it; the other cues read settings().
//
// The one `Settings` button serves both screens: it shows while the menu or the pause screen is
// up (and no other screen covers it), at the bottom left, clear of the field a paused player may
// press. Whether it shows is checked every frame, so it appears in the frame after the screen.
#pragma once

#include <vector>

#include "game/feel/settings.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class Object;
class TextLabel;
}  // namespace ck

class SettingsPanel : public ck::Cloneable<SettingsPanel> {
public:
    // The panel "settings", and the screens the Settings button belongs to.
    ck::Ref<ck::Object> panel;
    ck::Ref<ck::Object> settingsButton;
    ck::Ref<ck::Object> menu;
    ck::Ref<ck::Object> pauseShade;
    // Screens that cover the menu or the pause screen: the button hides under them.
    std::vector<ck::Ref<ck::Object>> covering;
    // Captions that say what each control is set to.
    ck::Ref<ck::TextLabel> soundCaption, volumeText, colourCueCaption, damageNumbersCaption,
        hintsCaption, reducedMotionCaption, vibrationCaption, difficultyCaption;

    const Settings& settings() const { return settings_; }

    void Open();
    void Back();
    void ToggleSound();
    void VolumeUp();
    void VolumeDown();
    void ToggleColourCue();
    void ToggleDamageNumbers();
    // Off hides the hints; on shows them again from the first.
    void ToggleHints();
    void ToggleReducedMotion();
    // The player has done the hint `step` - 1: the hints go on from `step` (stored).
    void SetHintStep(std::int32_t step);
    // Times the hints were switched on again in this run (they then show even on a save that has
    // finished levels).
    int hintRestarts() const { return hintRestarts_; }
    void ToggleVibration();
    // Standard and gentle in turn; the game's rules take the choice at the next level start.
    void ToggleDifficulty();

    void onCreate() override;
    void onActivate() override;
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    void toggle(bool Settings::*which);
    void stepVolume(std::int32_t by);
    void change(const Settings& next);
    void show();
    void showButton();

    Settings settings_;
    int hintRestarts_ = 0;
};

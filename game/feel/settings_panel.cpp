// The settings screen: its controls, the stored record and the Settings button's place.
#include "game/feel/settings_panel.h"

#include <algorithm>
#include <string>

#include "game/core/rule_values.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/text_label.h"

namespace {

const char* onOff(bool on) {
    return on ? "On" : "Off";
}

bool shown(const ck::Ref<ck::Object>& o) {
    const ck::Object* p = o.get();
    return p && p->activeInHierarchy();
}

void setText(const ck::Ref<ck::TextLabel>& label, std::string text) {
    if (ck::TextLabel* l = label.get()) l->text = std::move(text);
}

}  // namespace

// Only loads; nothing is applied until onActivate. Without a store or a log the struct's defaults
// stay in place.
void SettingsPanel::onCreate() {
    ck::KeyValueStore* store = scene().system<ck::KeyValueStore>();
    ck::Log* log = scene().system<ck::Log>();
    if (store && log) settings_ = loadSettings(*store, *log);
}

void SettingsPanel::onActivate() {
    // Passes the settings through unchanged: change() then stores nothing, but still hands the
    // loaded values to the mixer, the rules and the captions.
    change(settings_);
}

void SettingsPanel::onFrame() {
    showButton();
}

// Called every frame, and also straight from Open and Back so that the button follows the panel
// without waiting for the next frame.
void SettingsPanel::showButton() {
    ck::Object* button = settingsButton.get();
    if (!button) return;
    const bool onMenu = shown(menu);
    const bool paused = shown(pauseShade);
    // The settings panel counts as a cover itself: with the menu up and this panel open, the
    // button is hidden.
    bool covered = shown(panel);
    for (const auto& c : covering) covered = covered || shown(c);
    const bool want = (onMenu || paused) && !covered;
    // Compared with the button's own flag rather than its visibility in the hierarchy, because
    // setActivation sets that flag; it is called only when the two differ.
    if (want != button->activeSelf()) button->setActivation(want);
}

void SettingsPanel::Open() {
    if (ck::Object* p = panel.get()) p->activate();
    showButton();
}

void SettingsPanel::Back() {
    if (ck::Object* p = panel.get()) p->deactivate();
    showButton();
}

void SettingsPanel::ToggleSound() {
    toggle(&Settings::sound);
}

void SettingsPanel::VolumeUp() {
    stepVolume(+kVolumeStep);
}

void SettingsPanel::VolumeDown() {
    stepVolume(-kVolumeStep);
}

void SettingsPanel::ToggleColourCue() {
    toggle(&Settings::colourCue);
}

void SettingsPanel::ToggleDamageNumbers() {
    toggle(&Settings::damageNumbers);
}

void SettingsPanel::ToggleHints() {
    // Edits a copy, as the other setters do: change() compares the new values with `settings_` to
    // decide whether to store, so editing `settings_` in place would look like no change and would
    // not be saved.
    Settings s = settings_;
    s.hints = !s.hints;
    if (s.hints) {
        // Only switching on starts again from the first hint and counts a restart; switching off
        // keeps the step reached.
        s.hintStep = 0;
        ++hintRestarts_;
    }
    change(s);
}

void SettingsPanel::ToggleReducedMotion() {
    toggle(&Settings::reducedMotion);
}

void SettingsPanel::SetHintStep(std::int32_t step) {
    Settings s = settings_;
    // The clamp keeps the stored record readable, since settingsFromJson rejects a step outside
    // 0..kHintCount and with it every other setting.
    s.hintStep = std::clamp<std::int32_t>(step, 0, kHintCount);
    change(s);
}

void SettingsPanel::ToggleVibration() {
    toggle(&Settings::vibration);
}

void SettingsPanel::ToggleDifficulty() {
    Settings s = settings_;
    // Anything but gentle becomes gentle, so the result is one of the two values the record may
    // hold.
    s.difficulty = s.difficulty == kGentleDifficulty ? kStandardDifficulty : kGentleDifficulty;
    change(s);
}

// `which` points to a member, so one body serves all the plain on/off switches. Hints have their
// own method because they also reset the step.
void SettingsPanel::toggle(bool Settings::*which) {
    Settings s = settings_;
    s.*which = !(s.*which);
    change(s);
}

void SettingsPanel::stepVolume(std::int32_t by) {
    Settings s = settings_;
    // The step is added first and then limited: 80 goes to 90, while 95 would reach 105 and stops
    // at 100.
    s.volume = std::clamp<std::int32_t>(s.volume + by, 0, 100);
    change(s);
}

// The one path by which settings change after loading. `settings_` is assigned before the rest
// because the save, the mixer, the rules and show() all read it from there.
void SettingsPanel::change(const Settings& next) {
    const bool changed = !(next == settings_);
    settings_ = next;
    // Only a player's change is stored: opening the game writes nothing.
    if (changed)
        if (ck::KeyValueStore* store = scene().system<ck::KeyValueStore>())
            saveSettings(*store, settings_);
    // Outside the `changed` test, so that activation applies loaded settings too. Each system is
    // optional and skipped when the scene lacks it.
    if (ck::AudioMixer* mixer = scene().system<ck::AudioMixer>())
        mixer->setMasterVolume(masterVolume(settings_));
    // Told now, taken at the next level start: a level in play keeps its design to its end.
    if (GameRules* rules = gameRules(scene())) rules->choose(settings_.difficulty);
    show();
}

// Rewrites every caption from `settings_`, whichever setting changed, so the captions cannot drift
// apart from the values. Captions that are not set are skipped by setText.
void SettingsPanel::show() {
    setText(soundCaption, std::string("Sound: ") + onOff(settings_.sound));
    setText(volumeText, "Volume " + std::to_string(settings_.volume) + "%");
    setText(colourCueCaption, std::string("Colour-blind cue: ") + onOff(settings_.colourCue));
    setText(damageNumbersCaption, std::string("Damage numbers: ") + onOff(settings_.damageNumbers));
    setText(hintsCaption, std::string("Hints: ") + onOff(settings_.hints));
    setText(reducedMotionCaption, std::string("Reduced motion: ") + onOff(settings_.reducedMotion));
    setText(vibrationCaption, std::string("Vibration: ") + onOff(settings_.vibration));
    setText(difficultyCaption, settings_.difficulty == kGentleDifficulty ? "Difficulty: Gentle"
                                                                         : "Difficulty: Standard");
}

void SettingsPanel::remapRefs(const ck::RefRemap& r) {
    r(panel);
    r(settingsButton);
    r(menu);
    r(pauseShade);
    // Taken by reference, so the remap reaches the stored entries and not copies of them.
    for (auto& c : covering) r(c);
    r(soundCaption);
    r(volumeText);
    r(colourCueCaption);
    r(damageNumbersCaption);
    r(hintsCaption);
    r(reducedMotionCaption);
    r(vibrationCaption);
    r(difficultyCaption);
}

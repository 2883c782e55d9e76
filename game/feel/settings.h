// Settings: the player's choices (sound, volume, the colour-blind cue, damage numbers, first-play
// hints, reduced motion, the phone's vibration, the difficulty), kept in the key-value store under
// "Settings" as JSON. Only the difficulty reaches the rules, and only at a level start (it picks
// the design GameRules plays); the others change only what is shown and heard.
//
// The record: {"sound":1,"volume":80,"colourCue":1,"damageNumbers":0,"hints":1,"hintStep":0,
// "reducedMotion":0,"vibration":1,"difficulty":0}; switches are 0 or 1, the difficulty 0
// (standard) or 1 (gentle), the volume a whole percentage 0..100,
// hintStep how many of the first-play hints the player has done (0..kHintCount). A missing member
// keeps its default; a record that is not JSON, or has a member of the wrong type or out of range,
// is unreadable and gives the defaults (the text is kept under "Settings.unreadable", as with
// every record).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ck {
class KeyValueStore;
class Log;
}  // namespace ck

inline constexpr std::string_view kSettingsKey = "Settings";

struct Settings {
    bool sound = true;
    // Percent of full volume, 0..100.
    std::int32_t volume = 80;
    bool colourCue = true;
    bool damageNumbers = false;
    bool hints = true;
    std::int32_t hintStep = 0;
    // No shaking view, no flashing borders or banners.
    bool reducedMotion = false;
    // The device's own vibration (where it has one); the pulse is still counted with it off.
    bool vibration = true;
    // 0 the standard design, 1 the gentle one (kStandardDifficulty, kGentleDifficulty).
    std::int32_t difficulty = 0;

    bool operator==(const Settings&) const = default;
};

// The first-play hints, in the order a player meets them (see FirstPlayHints).
inline constexpr std::int32_t kHintCount = 5;

// Volume steps of the settings panel's buttons.
inline constexpr std::int32_t kVolumeStep = 10;

std::string toJson(const Settings& settings);
// nullopt when the text is not a readable record (see above).
std::optional<Settings> settingsFromJson(std::string_view text);
// The stored settings, or the defaults (nothing stored, or unreadable: warned and backed up).
Settings loadSettings(ck::KeyValueStore& store, ck::Log& log);
void saveSettings(ck::KeyValueStore& store, const Settings& settings);

// The master volume the settings ask for: 0 with the sound off, else volume / 100.
float masterVolume(const Settings& settings);

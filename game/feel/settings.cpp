// The settings record in the key-value store.
#include "game/feel/settings.h"

#include "game/core/unreadable_record.h"
#include "platform/storage/json.h"
#include "platform/storage/key_value_store.h"

namespace {

// A switch is stored as 0 or 1; anything else makes the record unreadable.
bool readSwitch(const ck::JsonReader& r, std::string_view name, bool& out) {
    // Starts from the value already in `out`, so a member the read leaves alone keeps its default.
    // `out` is written only after the 0 or 1 check has passed.
    std::int32_t v = out ? 1 : 0;
    if (!r.read(name, v) || (v != 0 && v != 1)) return false;
    out = v == 1;
    return true;
}

}  // namespace

std::string toJson(const Settings& s) {
    ck::JsonWriter w;
    // Switches go out as the numbers 0 and 1, the only values readSwitch takes back.
    w.member("sound", s.sound ? 1 : 0)
        .member("volume", s.volume)
        .member("colourCue", s.colourCue ? 1 : 0)
        .member("damageNumbers", s.damageNumbers ? 1 : 0)
        .member("hints", s.hints ? 1 : 0)
        .member("hintStep", s.hintStep)
        .member("reducedMotion", s.reducedMotion ? 1 : 0)
        .member("vibration", s.vibration ? 1 : 0)
        .member("difficulty", s.difficulty);
    return w.text();
}

// Fills a fresh Settings, so each default comes from the struct itself. One bad member rejects the
// whole record; the caller never gets a half-read one.
std::optional<Settings> settingsFromJson(std::string_view text) {
    const ck::JsonReader r(text);
    if (!r.ok()) return std::nullopt;
    Settings s;
    if (!readSwitch(r, "sound", s.sound) || !readSwitch(r, "colourCue", s.colourCue) ||
        !readSwitch(r, "damageNumbers", s.damageNumbers) || !readSwitch(r, "hints", s.hints) ||
        !readSwitch(r, "reducedMotion", s.reducedMotion) ||
        !readSwitch(r, "vibration", s.vibration) || !r.read("volume", s.volume) ||
        !r.read("hintStep", s.hintStep) || !r.read("difficulty", s.difficulty))
        return std::nullopt;
    if (s.difficulty != 0 && s.difficulty != 1) return std::nullopt;
    if (s.volume < 0 || s.volume > 100) return std::nullopt;
    // The upper end is included: a step equal to kHintCount means that all the hints are done.
    if (s.hintStep < 0 || s.hintStep > kHintCount) return std::nullopt;
    return s;
}

Settings loadSettings(ck::KeyValueStore& store, ck::Log& log) {
    std::optional<std::string> text = store.find(kSettingsKey);
    if (!text) return Settings{};
    if (std::optional<Settings> s = settingsFromJson(*text)) return *s;
    // Reached only when text exists but does not parse; an absent record returned above without a
    // warning. The text is handed over here, before a later saveSettings can replace it under the
    // same key.
    keepUnreadableRecord(store, log, kSettingsKey, *text, "the default settings");
    return Settings{};
}

void saveSettings(ck::KeyValueStore& store, const Settings& settings) {
    store.set(kSettingsKey, toJson(settings));
}

float masterVolume(const Settings& s) {
    // `volume` itself is untouched by the switch, so turning the sound back on returns to the
    // earlier level.
    if (!s.sound) return 0.0f;
    // The cast comes before the division: 80 gives 0.8, where whole-number division would give 0
    // for everything below 100.
    return static_cast<float>(s.volume) / 100.0f;
}

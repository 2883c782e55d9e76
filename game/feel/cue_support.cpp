// Cue time, placement and colours.
#include "game/feel/cue_support.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "game/feel/saved_game_view.h"
#include "game/feel/settings_panel.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/camera.h"
#include "platform/input/screen.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/canvas.h"

// Gives the cues usable frame time, canvas positions, saved data and number texts. Missing systems
// and unusable input become plain fallbacks (0 seconds, nullopt, a default record, "?"), so
// callers can run every frame without checking first. A frame of a second or more counts as 0
// rather than being shortened, so a long stall does not use up a cue.
float cueSeconds(const ck::Scene& scene) {
    const float dt = scene.clock().unscaledDeltaTime;
    return std::isfinite(dt) && dt > 0 && dt < 1 ? dt : 0.0f;
}

std::optional<ck::Vec2> cuePoint(const ck::Scene& scene, const ck::Camera* camera,
                                 const ck::Canvas& canvas, ck::Vec3 world) {
    const ck::Screen* screen = scene.system<ck::Screen>();
    if (!camera || !screen) return std::nullopt;
    // Two conversions, world to screen pixels and then pixels to canvas units; both must be given
    // the same screen size.
    std::optional<ck::Vec2> px = camera->worldToScreen(world, screen->size());
    if (!px) return std::nullopt;
    return canvas.toCanvas(*px, screen->size());
}

bool reducedMotion(const SettingsPanel* settings) {
    return settings && settings->settings().reducedMotion;
}

GameData savedGameQuietly(const ck::Scene& scene) {
    // The view takes precedence; the store is read and parsed here only when the scene has no
    // view.
    if (SavedGameView* view = scene.system<SavedGameView>()) return view->record(scene);
    const ck::KeyValueStore* store = scene.system<ck::KeyValueStore>();
    const std::optional<std::string> text = store ? store->find(kGameDataKey) : std::nullopt;
    if (!text) return GameData{};
    return gameDataFromJson(*text).value_or(GameData{});
}

std::string tenthsText(float v) {
    // The limit also bounds the length of the text, which has to fit the buffer below.
    if (!std::isfinite(v) || std::fabs(v) > 1e6f) return "?";
    char buf[32];
    const float tenths = std::round(v * 10) / 10;
    // 10.46 rounds to 10.5 and prints "10.5"; 10.04 rounds to 10 and prints "10", without a
    // decimal.
    std::snprintf(buf, sizeof buf, std::fabs(tenths - std::round(tenths)) < 1e-3f ? "%.0f" : "%.1f",
                  static_cast<double>(tenths));
    return buf;
}

std::optional<long long> shownPrice(const std::string& text) {
    long long v = 0;
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, v);
    // from_chars stops at the first character that does not fit, so "45x" parses as 45 but is
    // refused because `at` falls short of the end. A number too large for long long sets ec.
    if (text.empty() || ec != std::errc{} || at != end) return std::nullopt;
    return v;
}

bool shownNow(const ck::Object* object) {
    // Checks the whole hierarchy, so an object under a hidden parent counts as hidden.
    return object && object->activeInHierarchy();
}

ck::Color cueColour(bool blue) {
    // Lighter than the pure ammunition colours, so a cue reads against enemies of its own hue.
    return blue ? ck::Color{0.35f, 0.55f, 1, 1} : ck::Color{1, 0.3f, 0.25f, 1};
}

// The three upgrade tracks in the settings store, their prices and their button labels.

#include "game/core/update_structor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "game/core/game_data.h"
#include "game/core/unreadable_record.h"
#include "platform/device/log.h"
#include "platform/storage/json.h"
#include "platform/storage/key_value_store.h"

namespace {

struct TrackInfo {
    std::string_view key;
    std::string_view fieldName;
};

// A track's step, prices and maximum are rule values (rule_values.h).
constexpr TrackInfo kTracks[kTrackCount] = {
    {"UpdateInfo0", "FireRate"},
    {"UpdateInfo1", "TowerHP"},
    {"UpdateInfo2", "Rage"},
};

// The factor a track's level puts on its base value: 1 + step × level (castle hit points, rage
// duration) or 1 − step × level (the fire-rate track shortens the interval between shots).
float effectFactor(int id, float step, std::int32_t level) {
    const float change = step * static_cast<float>(level);
    return id == kFireRateTrack ? 1 - change : 1 + change;
}

// What a saved track may drive. A raised base value stays within a million times the base, so
// hit points and durations stay finite for any base the scene gives, and an interval keeps at
// least a thousandth of its base, so it stays positive and the weapon's timer never divides by
// zero. No intended track comes near: the defaults reach 3 and 0.5 at level 10.
constexpr float kMaxRaisedFactor = 1e6f;
constexpr float kMinShortenedFactor = 1e-3f;

// The factor is monotonic in the level for a step of 0 or more, so checking the highest level the
// track can reach covers every level a purchase can bring it to.
bool effectInRange(int id, float step, std::int32_t maxLevel) {
    const float factor = effectFactor(id, step, maxLevel);
    if (!std::isfinite(factor)) return false;
    return id == kFireRateTrack ? factor >= kMinShortenedFactor : factor <= kMaxRaisedFactor;
}

// The highest level at which the default step stays in range (found by halving, since the range
// test is monotonic in the level); used only when a saved maximum is beyond it.
std::int32_t highestLevelInRange(int id, float step, std::int32_t maxLevel) {
    // effectInRange holds at lo and fails above hi; 64 bits keep hi - lo + 1 from overflowing.
    std::int64_t lo = 0, hi = maxLevel;
    while (lo < hi) {
        const std::int64_t mid = lo + (hi - lo + 1) / 2;
        if (effectInRange(id, step, static_cast<std::int32_t>(mid))) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return static_cast<std::int32_t>(lo);
}

// The shortest text that reads back as the same float ("nan" and "inf" included).
std::string described(float value) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    return std::string(buf, end);
}

// Holds what a saved track drives to what the game can use, one warning line per repair. The
// stored text is not touched: the next purchase of the track writes the repaired record.
void repairTrack(int id, UpdateStructor& t, ck::Log& log, const RuleValues& rules) {
    const UpdateStructor fallback = defaultTrack(id, rules);
    const std::string name = "the stored \"" + std::string(kTracks[id].key) + "\" ";
    if (t.maxLevel < 0) {
        log.warning(name + "has maxLevel " + std::to_string(t.maxLevel) + "; using " +
                    std::to_string(fallback.maxLevel));
        t.maxLevel = fallback.maxLevel;
    }
    if (!std::isfinite(t.step) || t.step < 0) {
        log.warning(name + "has step " + described(t.step) + "; using the track's default " +
                    described(fallback.step));
        t.step = fallback.step;
    } else if (t.step != fallback.step && !effectInRange(id, t.step, t.maxLevel)) {
        log.warning(name + "has step " + described(t.step) + ", which would take its effect out " +
                    "of range by level " + std::to_string(t.maxLevel) +
                    "; using the track's default " + described(fallback.step));
        t.step = fallback.step;
    }
    if (!effectInRange(id, t.step, t.maxLevel)) {
        const std::int32_t held = highestLevelInRange(id, t.step, t.maxLevel);
        log.warning(name + "has maxLevel " + std::to_string(t.maxLevel) +
                    ", beyond what its step can drive; using " + std::to_string(held));
        t.maxLevel = held;
    }
    if (t.currentLevel < 0 || t.currentLevel > t.maxLevel) {
        const std::int32_t held = std::clamp(t.currentLevel, 0, t.maxLevel);
        log.warning(name + "has currentLevel " + std::to_string(t.currentLevel) +
                    " outside 0.." + std::to_string(t.maxLevel) + "; using " +
                    std::to_string(held));
        t.currentLevel = held;
    }
}

}  // namespace

bool trackEffectFits(int id, float step, std::int32_t maxLevel) {
    return isTrackId(id) && std::isfinite(step) && step >= 0 && maxLevel >= 0 &&
           effectInRange(id, step, maxLevel);
}

std::string_view trackKey(int id) {
    return isTrackId(id) ? kTracks[id].key : std::string_view{};
}

UpdateStructor defaultTrack(int id, const RuleValues& rules) {
    if (!isTrackId(id)) return UpdateStructor{};
    const rule_values::TrackValues& values = rules.tracks[static_cast<std::size_t>(id)];
    UpdateStructor t;
    t.fieldName = kTracks[id].fieldName;
    t.step = std::isfinite(values.step) && values.step >= 0 ? values.step : 0;
    // A design's top level beyond what its step can drive (a fire interval cut to nothing) is
    // the highest level it can, as for a stored track.
    t.maxLevel = std::max(values.maxLevel, 0);
    if (!effectInRange(id, t.step, t.maxLevel))
        t.maxLevel = highestLevelInRange(id, t.step, t.maxLevel);
    t.currentLevel = 0;
    t.unitPrice = 0;
    return t;
}

std::string toJson(const UpdateStructor& track) {
    ck::JsonWriter w;
    w.member("fieldName", track.fieldName)
        .member("maxLevel", track.maxLevel)
        .member("currentLevel", track.currentLevel)
        .member("step", track.step)
        .member("unitPrice", track.unitPrice);
    return w.text();
}

std::optional<UpdateStructor> updateStructorFromJson(std::string_view text,
                                                     const UpdateStructor& base) {
    const ck::JsonReader r(text);
    if (!r.ok()) return std::nullopt;
    UpdateStructor t = base;
    const bool readable = r.read("fieldName", t.fieldName) && r.read("maxLevel", t.maxLevel) &&
                          r.read("currentLevel", t.currentLevel) && r.read("step", t.step) &&
                          r.read("unitPrice", t.unitPrice);
    if (!readable) return std::nullopt;
    return t;
}

UpdateStructor loadTrack(ck::KeyValueStore& store, ck::Log& log, int id, const RuleValues& rules) {
    if (!isTrackId(id)) {
        log.warning("there is no upgrade track " + std::to_string(id) + "; using a new record");
        return UpdateStructor{};
    }
    const UpdateStructor fallback = defaultTrack(id, rules);
    constexpr std::string_view kFallback = "the track's default";
    const std::optional<std::string> text =
        recordText(store, log, kTracks[id].key, toJson(fallback), kFallback);
    if (!text) return fallback;
    if (std::optional<UpdateStructor> track = updateStructorFromJson(*text, fallback)) {
        repairTrack(id, *track, log, rules);
        return std::move(*track);
    }
    keepUnreadableRecord(store, log, kTracks[id].key, *text, kFallback);
    return fallback;
}

bool saveTrack(ck::KeyValueStore& store, int id, const UpdateStructor& track) {
    if (!isTrackId(id)) return false;
    return store.set(kTracks[id].key, toJson(track));
}

bool savePurchase(ck::KeyValueStore& store, int id, const UpdateStructor& track,
                  const GameData& data) {
    if (!isTrackId(id)) return false;
    return store.setAll({{std::string(kTracks[id].key), toJson(track)},
                         {std::string(kGameDataKey), toJson(data)}});
}

std::int32_t trackPrice(int id, std::int32_t level, const RuleValues& rules) {
    if (!isTrackId(id)) return 0;
    const rule_values::TrackValues& values = rules.tracks[static_cast<std::size_t>(id)];
    // 64 bits hold any 32-bit price per level × any 32-bit level exactly; only the result needs
    // clamping.
    const std::int64_t price =
        std::int64_t{values.pricePerLevel} * level + std::int64_t{values.basePrice};
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(price, lo, hi));
}

UpgradeLabel upgradeLabel(int trackId, const UpdateStructor& track, const RuleValues& rules) {
    const std::int32_t level = track.currentLevel;
    UpgradeLabel label;
    if (level < track.maxLevel) {
        // level < maxLevel, so level + 1 cannot overflow.
        const std::int32_t shown = trackId == kFireRateTrack ? (level == 0 ? 1 : level) : level + 1;
        label.levelText = "Lvl" + std::to_string(shown);
        label.priceText = std::to_string(trackPrice(trackId, level, rules));
        label.interactable = true;
        label.changesInteractable = false;
    } else {
        label.levelText = "Max";
        label.priceText.clear();
        label.interactable = false;
        label.changesInteractable = true;
    }
    return label;
}

// The three upgrade tracks in the settings store, their prices and their button labels.

#include "game/flow/update_structor.h"

#include <algorithm>
#include <limits>

#include "game/flow/unreadable_record.h"
#include "platform/device/log.h"
#include "platform/storage/json.h"
#include "platform/storage/key_value_store.h"

namespace {

// Keeps the fixed numbers of each upgrade track in one table, indexed by track id, and turns a
// track's record into stored JSON, a price and button texts. Loading parses the stored text on top
// of the track's default and returns that default when the text cannot be read; saving writes the
// whole record back. Prices come from the table and a level, not from the record's unitPrice. Ids
// pass isTrackId before they index the table, so an unknown one gives an empty or zero result, or
// no write.
struct TrackInfo {
    std::string_view key;
    std::string_view fieldName;
    float step;
    std::int64_t pricePerLevel;
    std::int64_t basePrice;
};

constexpr TrackInfo kTracks[kTrackCount] = {
    {"UpdateInfo0", "FireRate", 0.05f, 220, 25},
    {"UpdateInfo1", "TowerHP", 0.2f, 180, 20},
    {"UpdateInfo2", "Rage", 0.05f, 40, 20},
};

constexpr std::int32_t kDefaultMaxLevel = 10;

}  // namespace

std::string_view trackKey(int id) {
    return isTrackId(id) ? kTracks[id].key : std::string_view{};
}

UpdateStructor defaultTrack(int id) {
    if (!isTrackId(id)) return UpdateStructor{};
    UpdateStructor t;
    t.fieldName = kTracks[id].fieldName;
    t.maxLevel = kDefaultMaxLevel;
    t.currentLevel = 0;
    t.step = kTracks[id].step;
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
    // Parsing fills a copy, so a read that fails halfway never hands out a half-read record.
    UpdateStructor t = base;
    const bool readable = r.read("fieldName", t.fieldName) && r.read("maxLevel", t.maxLevel) &&
                          r.read("currentLevel", t.currentLevel) && r.read("step", t.step) &&
                          r.read("unitPrice", t.unitPrice);
    if (!readable) return std::nullopt;
    return t;
}

UpdateStructor loadTrack(ck::KeyValueStore& store, ck::Log& log, int id) {
    if (!isTrackId(id)) {
        log.warning("there is no upgrade track " + std::to_string(id) + "; using a new record");
        return UpdateStructor{};
    }
    const UpdateStructor fallback = defaultTrack(id);
    // With nothing stored, the default's own JSON goes through the same parser as a saved record.
    const std::string text = store.get(kTracks[id].key, toJson(fallback));
    if (std::optional<UpdateStructor> track = updateStructorFromJson(text, fallback)) {
        return std::move(*track);
    }
    keepUnreadableRecord(store, log, kTracks[id].key, text, "the track's default");
    return fallback;
}

void saveTrack(ck::KeyValueStore& store, int id, const UpdateStructor& track) {
    if (!isTrackId(id)) return;
    store.set(kTracks[id].key, toJson(track));
}

// The price of going from `level` to the next: track 0 at level 3 costs 220 × 3 + 25 = 685. A
// result outside 32 bits stops at the nearest limit instead of wrapping.
std::int32_t trackPrice(int id, std::int32_t level) {
    if (!isTrackId(id)) return 0;
    // 64 bits hold 220 × any 32-bit level exactly; only the result needs clamping.
    const std::int64_t price = kTracks[id].pricePerLevel * level + kTracks[id].basePrice;
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::clamp(price, lo, hi));
}

UpgradeLabel upgradeLabel(int trackId, const UpdateStructor& track) {
    const std::int32_t level = track.currentLevel;
    UpgradeLabel label;
    // The fire-rate track shows its level as it is, with 0 shown as 1, while the others show the
    // level being bought: level 3 reads "Lvl3" on the former and "Lvl4" on the latter.
    if (level < track.maxLevel) {
        // level < maxLevel, so level + 1 cannot overflow.
        const std::int32_t shown = trackId == kFireRateTrack ? (level == 0 ? 1 : level) : level + 1;
        label.levelText = "Lvl" + std::to_string(shown);
        label.priceText = std::to_string(trackPrice(trackId, level));
        label.interactable = true;
        // Tells labelUpgradeButton to leave the button's interactable state alone; only a track at
        // its maximum changes it.
        label.changesInteractable = false;
    } else {
        label.levelText = "Max";
        label.priceText.clear();
        label.interactable = false;
        label.changesInteractable = true;
    }
    return label;
}

// UpdateStructor: one upgrade track (fire rate, castle hit points, rage duration), its stored
// form, its load and save, the price of its next level and the labels of its upgrade button.
//
// Each track is stored as JSON under its own key ("UpdateInfo0".."UpdateInfo2"). GameManager loads
// the three once when it is created and keeps them; GameManager::UpdateStructor is this type.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/core/rule_values.h"

namespace ck {
class KeyValueStore;
class Log;
}  // namespace ck

struct GameData;

struct UpdateStructor {
    std::string fieldName;  // stored, never read by the game
    std::int32_t maxLevel = 0;
    std::int32_t currentLevel = 1;
    float step = 0;       // effect per level, as a fraction of the base value
    float unitPrice = 0;  // always 0; stored, never read by the game

    friend bool operator==(const UpdateStructor&, const UpdateStructor&) = default;
};

// Track ids.
inline constexpr int kFireRateTrack = 0;
inline constexpr int kTowerHPTrack = 1;
inline constexpr int kRageTrack = 2;
inline constexpr int kTrackCount = 3;

inline constexpr bool isTrackId(int id) {
    return id >= 0 && id < kTrackCount;
}

// Whether a track of this step can go up to maxLevel with its effect in range (castle hit points
// and rage duration up to a million times their base, the fire interval down to a thousandth).
bool trackEffectFits(int id, float step, std::int32_t maxLevel);

// "UpdateInfo<id>"; empty for an unknown id.
std::string_view trackKey(int id);

// maxLevel 10, currentLevel 0, the track's name and step ("FireRate" 0.05, "TowerHP" 0.2,
// "Rage" 0.05), unitPrice 0. A newly constructed record for an unknown id.
// With other rules, the step and maximum are theirs.
UpdateStructor defaultTrack(int id, const RuleValues& rules = kStandardRules);

// The stored form: the five members in declaration order, no spaces.
std::string toJson(const UpdateStructor& track);

// Reads a stored form as leniently as the saved game record: missing members keep their value in
// `base` (the loader passes the track's default), unknown members are ignored, floats may be any
// JSON number; not a JSON object or a member of the wrong type gives nullopt.
std::optional<UpdateStructor> updateStructorFromJson(std::string_view text,
                                                     const UpdateStructor& base = {});

// The stored track, or its default when nothing is stored; reading does not write. Unreadable text
// gives the default with a warning and is kept as keepUnreadableRecord says. An unknown id gives
// a newly constructed record and a warning.
// A readable track is held to what the game can use, with one warning line per repair (the stored
// text stays until the next purchase writes the track): a negative maxLevel takes the default
// maximum; a negative or non-finite step, or one whose effect at maxLevel would leave its range
// (castle hit points and rage duration up to a million times their base, the fire interval down
// to a thousandth of its base, never zero or negative), takes the track's default step; a
// maxLevel beyond what even the default step can drive is lowered to the highest level it can;
// and currentLevel is held to 0..maxLevel.
UpdateStructor loadTrack(ck::KeyValueStore& store, ck::Log& log, int id,
                         const RuleValues& rules = kStandardRules);

// Stores the track under its key; false when it could not be stored or the id is unknown.
bool saveTrack(ck::KeyValueStore& store, int id, const UpdateStructor& track);

// A purchase: the raised track and the saved game record with the coins paid, in one transaction
// of the store, so a crash at any moment leaves either both changed or neither. False (nothing
// changed) when it could not commit or the id is unknown.
bool savePurchase(ck::KeyValueStore& store, int id, const UpdateStructor& track,
                  const GameData& data);

// Price of the level after `level`: pricePerLevel × L + basePrice of the rules' track, by default
// 220 L + 25 (fire rate), 180 L + 20 (castle), 40 L + 20 (rage). Saturates at the 32-bit limits
// for levels no save should hold; 0 for an unknown id.
std::int32_t trackPrice(int id, std::int32_t level, const RuleValues& rules = kStandardRules);

// What an upgrade button shows for a track. Below the maximum: the price of the next level and
// "Lvl" with the level number (L + 1 for the castle and rage; L for the fire rate, but 1 at level
// 0), and the button's interactable flag is left as it is (changesInteractable false). At or past
// the maximum: "Max", an empty price, and the button is made not interactable.
struct UpgradeLabel {
    std::string levelText;
    std::string priceText;
    bool interactable = true;
    bool changesInteractable = false;

    friend bool operator==(const UpgradeLabel&, const UpgradeLabel&) = default;
};

UpgradeLabel upgradeLabel(int trackId, const UpdateStructor& track,
                          const RuleValues& rules = kStandardRules);

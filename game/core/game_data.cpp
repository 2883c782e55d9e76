// The saved game record in the settings store.

#include "game/core/game_data.h"

#include "game/core/unreadable_record.h"
#include "platform/storage/json.h"
#include "platform/storage/key_value_store.h"

std::string toJson(const GameData& data) {
    ck::JsonWriter w;
    w.member("Coin", data.Coin)
        .member("Lvl", data.Lvl)
        .member("selectedWeapon", data.selectedWeapon)
        .member("selectedTower", data.selectedTower)
        .member("WeaponUnlock", data.WeaponUnlock)
        .member("TowerUnlock", data.TowerUnlock)
        .member("UnlockTurn", data.UnlockTurn)
        .member("WeaponPurchased", data.WeaponPurchased)
        .member("TowerPurchased", data.TowerPurchased)
        .member("unlockAmount", data.unlockAmount);
    return w.text();
}

std::optional<GameData> gameDataFromJson(std::string_view text) {
    const ck::JsonReader r(text);
    if (!r.ok()) return std::nullopt;
    GameData d;
    const bool readable =
        r.read("Coin", d.Coin) && r.read("Lvl", d.Lvl) &&
        r.read("selectedWeapon", d.selectedWeapon) && r.read("selectedTower", d.selectedTower) &&
        r.read("WeaponUnlock", d.WeaponUnlock) && r.read("TowerUnlock", d.TowerUnlock) &&
        r.read("UnlockTurn", d.UnlockTurn) && r.read("WeaponPurchased", d.WeaponPurchased) &&
        r.read("TowerPurchased", d.TowerPurchased) && r.read("unlockAmount", d.unlockAmount);
    if (!readable) return std::nullopt;
    return d;
}

namespace {

// What an absent record reads as: the default record's text, worked out once.
const std::string& absentText() {
    static const std::string text = toJson(GameData{});
    return text;
}

}  // namespace

GameData loadGameData(ck::KeyValueStore& store, ck::Log& log) {
    GameDataReading none;
    return loadGameData(store, log, none);
}

GameData loadGameData(ck::KeyValueStore& store, ck::Log& log, GameDataReading& last) {
    // The default record's text stands in for an absent key, so a fresh install reads exactly
    // what it would read after saving the default record, and nothing is written.
    constexpr std::string_view kFallback = "the default record";
    std::optional<std::string> text = recordText(store, log, kGameDataKey, absentText(), kFallback);
    if (!text) return GameData{};
    if (!last.text.empty() && *text == last.text) return last.record;
    if (std::optional<GameData> data = gameDataFromJson(*text)) {
        last.text = std::move(*text);
        last.record = *data;
        return std::move(*data);
    }
    keepUnreadableRecord(store, log, kGameDataKey, *text, kFallback);
    return GameData{};
}

bool saveGameData(ck::KeyValueStore& store, const GameData& data) {
    return store.set(kGameDataKey, toJson(data));
}

// GameData: the saved game record, its stored JSON form, and its load and save.
//
// The record lives under "GameData" in the settings store as one compact JSON object whose members
// are the fields below, by name, in declaration order. Nothing is cached: every load reads and
// parses the stored text again, so what one part saves the next load anywhere sees. LevelManager
// exposes these as GetGameData and SetGameData; no other code touches the key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ck {
class KeyValueStore;
class Log;
}  // namespace ck

struct GameData {
    std::int32_t Coin = 10;
    std::int32_t Lvl = 1;
    std::int32_t selectedWeapon = 0;
    std::int32_t selectedTower = 0;
    std::int32_t WeaponUnlock = 0;
    std::int32_t TowerUnlock = 0;
    std::string UnlockTurn = "T";
    std::string WeaponPurchased = "0";
    std::string TowerPurchased = "0";
    float unlockAmount = 0;

    friend bool operator==(const GameData&, const GameData&) = default;
};

inline constexpr std::string_view kGameDataKey = "GameData";

// The stored form: all ten members in declaration order, no spaces.
std::string toJson(const GameData& data);

// Reads a stored form. Lenient where it is harmless: members may come in any order, missing ones
// keep their default, unknown ones are ignored, and unlockAmount may be any JSON number (integral
// floats such as 10.0 are also taken for the integer fields). Text that is not a JSON object, or a
// member of the wrong type or out of the 32-bit range, makes the whole text unreadable: nullopt.
std::optional<GameData> gameDataFromJson(std::string_view text);

// The stored record, or the default record when nothing is stored. Reading does not write, except
// for an unreadable stored text: then the default record is returned, a warning logged, and the
// text kept under "GameData.unreadable" (written only when that key does not hold it already).
GameData loadGameData(ck::KeyValueStore& store, ck::Log& log);

// The last text a reader parsed and the record it gave: a text read again the same is not parsed
// again (the enemy generator reads the level number for every group it sends).
struct GameDataReading {
    std::string text;
    GameData record;
};
// loadGameData, through `last`: the same reads, warnings and writes, the same record.
GameData loadGameData(ck::KeyValueStore& store, ck::Log& log, GameDataReading& last);

// Replaces the stored record, whole; false when it could not be stored.
bool saveGameData(ck::KeyValueStore& store, const GameData& data);

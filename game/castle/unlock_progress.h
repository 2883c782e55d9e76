// Unlock progress: the rules of the result screen's bar that need no scene.
//
// Each result adds to the saved progress (unlockAmount); a full bar unlocks the next shop item.
// Castles and weapons take turns, two castles and three weapons in all:
//
//   unlock  turn before  item                          turn after
//   1st     "T"          castle 1, "Stone Castle"      "W"
//   2nd     "W"          weapon 1, "Rocket Launcher"   "T"
//   3rd     "T"          castle 2, "Iron Castle"       "W"
//   4th     "W"          weapon 2, "Tesla"             "W"
//   5th     "W"          weapon 3, "Twin Gun"          "F" (the name then reads "--")
//
// Each weapon has one name, the same on the result screen and on its shop card.
//
// In turn "F" the bar keeps filling and emptying without unlocking anything.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "game/core/rule_values.h"

struct GameData;

inline constexpr std::string_view kTowerTurn = "T";
inline constexpr std::string_view kWeaponTurn = "W";
inline constexpr std::string_view kFinishedTurn = "F";
// Shop items the result screen unlocks, of each kind: every weapon but the one owned from the
// start.
inline constexpr std::int32_t kUnlockableTowers = 2;
inline constexpr std::int32_t kUnlockableWeapons =
    static_cast<std::int32_t>(std::size(kWeaponNames)) - 1;
// The name shown once everything is unlocked.
inline constexpr std::string_view kNothingLeftName = "--";

// The name of the item the turn unlocks next: "Stone Castle" or "Iron Castle" for turn "T" (the
// first castle or a later one), the name of weapon unlockedSoFar + 1 for turn "W" (the last
// weapon's past the end); empty for other turns.
std::string_view unlockItemName(std::string_view turn, std::int32_t unlockedSoFar);

// The numeric format "00": rounded to a whole number (halves away from zero) and written with at
// least two digits: 5.3 gives "05", 45.6 gives "46", 100 gives "100". A non-finite value gives
// "00"; values beyond the 32-bit range are held at its limits.
std::string formatTwoDigits(float value);

// What unlockIfFull did.
struct UnlockOutcome {
    bool unlocked = false;            // the bar was full and has been emptied
    bool everythingUnlocked = false;  // the name now reads "--" (turn "F")
};

// The unlock step: when unlockAmount has reached 1, the bar empties, the turn's counter grows by
// one and the turn passes on; once every castle and weapon is unlocked the turn becomes "F".
UnlockOutcome unlockIfFull(GameData& data);

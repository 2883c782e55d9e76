// The unlock turn table, the "00" number format and the unlock step.
#include "game/castle/unlock_progress.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

#include "game/core/counter_math.h"
#include "game/core/game_data.h"

// Names the next unlock, formats numbers for display and advances the unlock state. unlockIfFull
// edits the caller's GameData in place and stores nothing, so the change lasts only if the caller
// saves it. The name must be asked for with the counter that belongs to the turn, and after the
// step it is the following item's.
std::string_view unlockItemName(std::string_view turn, std::int32_t unlockedSoFar) {
    if (turn == kTowerTurn) return unlockedSoFar == 0 ? "Stone Castle" : "Iron Castle";
    if (turn == kWeaponTurn) {
        // A count from a damaged save may lie outside the table.
        const std::int32_t last = static_cast<std::int32_t>(std::size(kWeaponNames)) - 1;
        // Testing against last before adding keeps the largest count from overflowing; a count of
        // 2 gives 3, and so does 3.
        const std::int32_t id = unlockedSoFar < 0       ? 1
                                : unlockedSoFar >= last ? last
                                                        : unlockedSoFar + 1;
        return kWeaponNames[id];
    }
    return {};
}

std::string formatTwoDigits(float value) {
    if (!std::isfinite(value)) return "00";
    // std::round rounds halves away from zero, as the format does.
    const double rounded = std::round(static_cast<double>(value));
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // Clamped before the cast, which is undefined out of range; long long also lets the lowest
    // 32-bit value be negated below.
    const auto whole = static_cast<long long>(rounded < lo ? lo : (rounded > hi ? hi : rounded));
    char text[24];
    if (whole < 0) {
        std::snprintf(text, sizeof text, "-%02lld", -whole);
    } else {
        std::snprintf(text, sizeof text, "%02lld", whole);
    }
    return text;
}

UnlockOutcome unlockIfFull(GameData& data) {
    UnlockOutcome outcome;
    // Written as a negation so that NaN unlocks nothing.
    if (!(data.unlockAmount >= 1)) return outcome;
    outcome.unlocked = true;
    // Any surplus is dropped: 1.15 restarts at 0.
    data.unlockAmount = 0;
    if (data.UnlockTurn == kTowerTurn) {
        data.TowerUnlock = saturatingAdd(data.TowerUnlock, 1);
        if (data.WeaponUnlock <= kUnlockableWeapons - 1) data.UnlockTurn = kWeaponTurn;
    } else if (data.UnlockTurn == kWeaponTurn) {
        data.WeaponUnlock = saturatingAdd(data.WeaponUnlock, 1);
        // After the fourth unlock TowerUnlock is 2, so the turn stays "W" for the last weapon.
        if (data.TowerUnlock < kUnlockableTowers) data.UnlockTurn = kTowerTurn;
    }
    if (data.WeaponUnlock > kUnlockableWeapons - 1 && data.TowerUnlock >= kUnlockableTowers) {
        data.UnlockTurn = kFinishedTurn;
        outcome.everythingUnlocked = true;
    }
    return outcome;
}

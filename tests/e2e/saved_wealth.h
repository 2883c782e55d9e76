// The player's wealth as the saved game tells it: coins plus the prices of everything bought.
// Only earning raises it, so it never goes down, and a saved game that lost an acknowledged
// reward or purchase shows less than the play that was reported.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace e2e {

// Price of level `level` of each track (fire rate, castle, rage) and of the shop's items.
constexpr std::int64_t kTrackPerLevel[3] = {220, 180, 40};
constexpr std::int64_t kTrackBase[3] = {25, 20, 20};
constexpr std::int64_t kWeaponPrices[] = {0, 600, 1000, 1300};
constexpr std::int64_t kCastlePrices[] = {0, 300, 800};

inline std::int64_t shopSpent(const std::string& purchased, const std::int64_t* prices, int count) {
    std::int64_t spent = 0;
    // A leading "0" (the default item) and then the bought ids, one digit each.
    for (std::size_t i = 1; i < purchased.size(); ++i) {
        const int id = purchased[i] - '0';
        if (id > 0 && id < count) spent += prices[id];
    }
    return spent;
}

// Coins (`startingCoins` while nothing is saved) plus everything the saved settings say was
// bought; fails the test on an unreadable record.
inline std::int64_t savedWealth(const std::map<std::string, std::string>& prefs,
                                std::int64_t startingCoins, const std::string& when) {
    using nlohmann::json;
    std::int64_t total = startingCoins;
    if (auto it = prefs.find("GameData"); it != prefs.end()) {
        const json game = json::parse(it->second, nullptr, false);
        EXPECT_TRUE(game.is_object()) << when << ": GameData " << it->second;
        if (!game.is_object()) return 0;
        total = game.at("Coin").get<std::int64_t>();
        total += shopSpent(game.value("WeaponPurchased", "0"), kWeaponPrices, 4);
        total += shopSpent(game.value("TowerPurchased", "0"), kCastlePrices, 3);
    }
    for (int id = 0; id < 3; ++id) {
        auto it = prefs.find("UpdateInfo" + std::to_string(id));
        if (it == prefs.end()) continue;
        const json track = json::parse(it->second, nullptr, false);
        EXPECT_TRUE(track.is_object()) << when << ": track " << it->second;
        if (!track.is_object()) continue;
        const std::int64_t level = track.at("currentLevel").get<std::int64_t>();
        for (std::int64_t l = 0; l < level; ++l) total += kTrackPerLevel[id] * l + kTrackBase[id];
    }
    return total;
}

}  // namespace e2e

// The numbers of the game's rules that shape its curve: how long a level lasts and when its boss
// comes, how big the groups are and how fast they follow each other, what a level pays, what each
// upgrade costs and does, what the shop asks and how fast the result bar unlocks. The defaults are
// the game's own; a values document may name any of them (their ranges and reasons are in
// scene_value_table.h).
//
// GameRules is the scene system the rules read them from. It holds two designs, the standard one
// and the gentle one a player may choose in Settings; the choice is taken at each level start, so a
// level is played under one design from its start to its end.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace ck {
class Scene;
}

// The weapons by id, as the shop and the result screen name them: the launcher unlocks first, the
// beam second, the twin gun last. A weapon added to the game is named here, and its price in
// ShopValues below (weapon_table.h).
inline constexpr std::string_view kWeaponNames[] = {"Gun", "Rocket Launcher", "Tesla", "Twin Gun"};

namespace rule_values {

struct LevelValues {
    // The level's length in seconds: clamp(secondsPerLevel × L + baseSeconds, min, max).
    std::int32_t secondsPerLevel = 4;
    std::int32_t baseSeconds = 26;
    std::int32_t minSeconds = 30;
    std::int32_t maxSeconds = 80;
    // The level bar's value at which the boss is called.
    float bossBar = 0.75f;
};

struct GeneratorValues {
    // Group size: clamp(L / groupDivisor, minGroup, maxGroup).
    std::int32_t groupDivisor = 2;
    std::int32_t minGroup = 2;
    std::int32_t maxGroup = 7;
    // The interval between groups stays in [minGenRate, maxGenRate] and every even level start
    // takes genRateStep off it.
    float minGenRate = 0.8f;
    float maxGenRate = 2.0f;
    float genRateStep = 0.1f;
};

struct PayValues {
    // Coins at a level end: coinsPerKill × kills, plus coinsPerLevel × L on a win.
    float coinsPerKill = 4;
    float coinsPerLevel = 20;
};

// One upgrade track: the price of the level after L is pricePerLevel × L + basePrice; step and
// maxLevel are what a new track starts with (a stored track keeps its own).
struct TrackValues {
    std::int32_t pricePerLevel = 0;
    std::int32_t basePrice = 0;
    float step = 0;
    std::int32_t maxLevel = 10;
};

struct UnlockValues {
    // The result bar's gain, drawn uniformly between the two ends (a full bar is 1).
    float winGainMin = 0.1f;
    float winGainMax = 0.2f;
    float loseGainMin = 0.05f;
    float loseGainMax = 0.1f;
};

struct ShopValues {
    // Prices of shop weapons 1.. (every weapon but the gun) and castles 1..2, in coins.
    std::array<std::int32_t, std::size(kWeaponNames) - 1> weaponPrices{600, 1000, 1300};
    std::array<std::int32_t, 2> castlePrices{300, 800};
};
// A weapon named above without its price here would be sold for nothing.
// (The iterator form: the web build's standard library has no constexpr ranges algorithms.)
static_assert(
    [] {
        constexpr ShopValues shop{};
        return std::all_of(shop.weaponPrices.begin(), shop.weaponPrices.end(),
                           [](std::int32_t p) { return p > 0; });
    }(),
    "every weapon but the gun has a price");

}  // namespace rule_values

struct RuleValues {
    rule_values::LevelValues level;
    rule_values::GeneratorValues generator;
    rule_values::PayValues pay;
    // By track id: fire rate, castle hit points, rage duration.
    std::array<rule_values::TrackValues, 3> tracks{{
        {220, 25, 0.05f, 10},
        {180, 20, 0.2f, 10},
        {40, 20, 0.05f, 10},
    }};
    rule_values::UnlockValues unlock;
    rule_values::ShopValues shop;
};

// The game's own rules, for code that runs without a scene's.
inline constexpr RuleValues kStandardRules{};

// The designs a player may choose between, by the Settings record's `difficulty`.
inline constexpr std::int32_t kStandardDifficulty = 0;
inline constexpr std::int32_t kGentleDifficulty = 1;

class GameRules {
public:
    explicit GameRules(const RuleValues& standard = {}, const RuleValues& gentle = {})
        : designs_{standard, gentle} {}

    // The design the next level start takes (0 standard, 1 gentle; anything else is standard).
    void choose(std::int32_t difficulty) { chosen_ = difficulty == kGentleDifficulty ? 1 : 0; }
    std::int32_t chosen() const { return chosen_; }
    // The game starts: the stored choice is played from the first screen on.
    void start(std::int32_t difficulty) {
        choose(difficulty);
        playing_ = chosen_;
    }
    // A level begins: the chosen design is the one played until the next level start. True when
    // that changes the design played.
    bool beginLevel() {
        const bool changed = playing_ != chosen_;
        playing_ = chosen_;
        return changed;
    }
    std::int32_t playing() const { return playing_; }
    const RuleValues& active() const { return designs_[static_cast<std::size_t>(playing_)]; }
    const RuleValues& design(std::int32_t difficulty) const {
        return designs_[difficulty == kGentleDifficulty ? 1 : 0];
    }

private:
    std::array<RuleValues, 2> designs_;
    std::int32_t chosen_ = 0;
    std::int32_t playing_ = 0;
};

// The rules the scene plays now: its GameRules' active design, or the game's own when the scene
// has none.
const RuleValues& rulesOf(const ck::Scene& scene);
// The scene's GameRules, or nullptr.
GameRules* gameRules(const ck::Scene& scene);

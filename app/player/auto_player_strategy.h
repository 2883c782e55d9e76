// How the built-in player spends its coins between levels: the rule that picks the upgrade to buy
// and whether it buys shop items. Each rule is stated in kStrategyHelp, which the commands print.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace app {

enum class Strategy {
    // The cheapest upgrade in reach, again and again; every shop item in reach.
    Cheapest,
    // The upgrade whose next level adds the most strength per coin, saving up for it when it is
    // out of reach; shop weapons in reach, castle skins never (they change only the looks).
    Value,
    // Nothing at all: what the levels give without upgrades, a baseline for the others.
    Thrifty,
};

inline constexpr const char* kStrategyHelp =
    "how the built-in player spends its coins: cheapest (default) buys the cheapest upgrade it "
    "can afford until it can afford none, and every shop item it can afford; value buys the "
    "upgrade whose next level adds the most strength per coin (strength: the fire-rate track's "
    "gain in shots per second, 1/(1-s(L+1)) - 1/(1-s L), the castle track's step of the base hit "
    "points, half the rage track's step, as rage is on only part of the time) and saves for it "
    "when it is out of reach, buys shop weapons it can afford and never castle skins, which only "
    "look different; thrifty buys nothing";

std::optional<Strategy> parseStrategy(std::string_view name);
std::string_view strategyName(Strategy strategy);

// One upgrade track as the menu offers it.
struct UpgradeOffer {
    std::optional<int> price;  // the price its button shows; nullopt at the maximum
    bool usable = false;       // its button is shown and can be pressed
    int level = 0;             // levels bought so far
    float step = 0;            // effect per level, as a fraction of the base value
};

// The index into `offers` (fire rate, castle, rage) of the upgrade to buy now with `coins`, or
// nullopt to buy none.
std::optional<std::size_t> chooseUpgrade(Strategy strategy, std::span<const UpgradeOffer> offers,
                                         int coins);

// Whether the strategy buys weapons, and castle skins, in the shop.
bool buysWeapons(Strategy strategy);
bool buysCastles(Strategy strategy);

}  // namespace app

#include "app/player/auto_player_strategy.h"

#include <cmath>

namespace app {

namespace {

// Strength gained per level of each track, as a fraction of the base value (see kStrategyHelp).
double strengthGain(std::size_t track, const UpgradeOffer& o) {
    const double s = o.step;
    switch (track) {
        case 0: {
            // The shot interval is base × (1 - s L): shots per second grow as 1 / (1 - s L).
            const double now = 1 - s * o.level, next = 1 - s * (o.level + 1);
            if (!(now > 0) || !(next > 0)) return 0;
            return 1 / next - 1 / now;
        }
        case 1:
            return s;
        case 2:
            return s / 2;
        default:
            return 0;
    }
}

}  // namespace

std::optional<Strategy> parseStrategy(std::string_view name) {
    if (name == "cheapest") return Strategy::Cheapest;
    if (name == "value") return Strategy::Value;
    if (name == "thrifty") return Strategy::Thrifty;
    return std::nullopt;
}

std::string_view strategyName(Strategy strategy) {
    switch (strategy) {
        case Strategy::Value:
            return "value";
        case Strategy::Thrifty:
            return "thrifty";
        case Strategy::Cheapest:
            break;
    }
    return "cheapest";
}

std::optional<std::size_t> chooseUpgrade(Strategy strategy, std::span<const UpgradeOffer> offers,
                                         int coins) {
    std::optional<std::size_t> best;
    double bestScore = 0;
    for (std::size_t i = 0; i < offers.size(); ++i) {
        const UpgradeOffer& o = offers[i];
        if (!o.price || *o.price <= 0 || !o.usable) continue;
        double score = 0;
        if (strategy == Strategy::Cheapest) {
            if (*o.price > coins) continue;
            score = -static_cast<double>(*o.price);
        } else if (strategy == Strategy::Value) {
            score = strengthGain(i, o) / *o.price;
        } else {
            continue;
        }
        if (!best || score > bestScore) {
            best = i;
            bestScore = score;
        }
    }
    // The value rule saves for its pick rather than buying a worse one it can afford.
    if (best && *offers[*best].price > coins) return std::nullopt;
    return best;
}

bool buysWeapons(Strategy strategy) {
    return strategy != Strategy::Thrifty;
}

bool buysCastles(Strategy strategy) {
    return strategy == Strategy::Cheapest;
}

}  // namespace app

// The values the economy's scene pieces are set up with, in one place: shop prices, the bonus bar's
// speed and the flame thrower's look. The builders take them as plain settings, so a test can
// change one number without a builder of its own.
#pragma once

#include <array>
#include <cstdint>

#include "game/core/rule_values.h"

struct EconomyValues {
    // Prices of the shop's weapons and castles from id 1 on, in coins. A win at level L pays about
    // 20 L + 4 per kill, and the result bar unlocks an item about every seven wins, so each price
    // is roughly one and a half wins' pay at the level where the item unlocks: a short save that
    // competes with the upgrades rather than an instant buy.
    // The rules' defaults and sizes: the scene passes the design's own (rule_values.h).
    decltype(rule_values::ShopValues::weaponPrices) weaponPrices =
        rule_values::ShopValues{}.weaponPrices;
    decltype(rule_values::ShopValues::castlePrices) castlePrices =
        rule_values::ShopValues{}.castlePrices;

    // The bonus bar crosses its range in two thirds of a second: quick enough that stopping it at
    // the top takes timing, slow enough to follow.
    float extraGiftSpeed = 1.5f;

    // A flame attack holds for two seconds, about one burst of the gun's fire.
    float flameTime = 2;
    // The resting flame: a small, slow pilot flame whose particles rise a little (negative gravity)
    // so it reads as fire, well apart from the attack's long, fast, falling jet.
    float flameRestLifetime = 0.4f;
    float flameRestSpeed = 3;
    float flameRestGravity = -0.2f;
    float flameRestRate = 15;
};

// The values the economy's scene pieces are set up with, in one place: shop prices, the bonus bar's
// speed and the flame thrower's look. The builders take them as plain settings, so a test can
// change one number without a builder of its own.
#pragma once

#include <array>
#include <cstdint>

struct EconomyValues {
    // Prices of shop weapons 1..3 and castles 1..2, in coins. A win at level L pays about
    // 20 L + 4 per kill, and the result bar unlocks an item about every seven wins, so each price
    // is roughly one and a half wins' pay at the level where the item unlocks: a short save that
    // competes with the upgrades rather than an instant buy.
    std::array<std::int32_t, 3> weaponPrices{600, 1000, 1300};
    std::array<std::int32_t, 2> castlePrices{300, 800};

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

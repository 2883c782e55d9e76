// What every coin purchase shares (the three upgrades and the shop): the affordability test, the
// payment, and the refusal the player sees when the coins are short.
#pragma once

#include <cstdint>
#include <string_view>

class GameManager;

inline constexpr std::string_view kNotEnoughMoney = "Not Enough Money!";

// The coins cover the price.
constexpr bool canAfford(std::int32_t coins, std::int32_t price) {
    return coins >= price;
}

// The balance after paying `price` out of `coins` (which covers it), never below 0 and never above
// `coins`: a negative price, which only a damaged save or scene can produce, pays nothing, so a
// purchase never raises the coins.
std::int32_t coinsAfterPaying(std::int32_t coins, std::int32_t price);

// Writes "Not Enough Money!" to the log and shows it in the message box.
void refuseForMoney(GameManager& game);

// Tells the game's cues that a purchase went through (the refusal tells them by itself).
void announcePurchase(GameManager& game);

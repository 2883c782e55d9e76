// The purchase every upgrade button runs, whichever track it raises: the price check, the coins
// paid, the level raised, the track and the coins stored together, the effect applied at once,
// the menu refreshed and the pressed button relabelled. Each owner (GunManager::UpdateFireRate,
// Tower::UpdateHP, GameManager::UpdateRagePeriod) defines its purchase in its own file as this
// routine with its track and its effect.
#pragma once

#include <cstdint>
#include <functional>

namespace ck {
class Button;
}

class GameManager;
struct UpdateStructor;

// What a bought level does to the game at once, given the raised track.
using UpgradeEffect = std::function<void(const UpdateStructor& raised)>;

// The game manager the purchases are made in; the scene binds its buttons only with one.
GameManager& purchasingGame();

// Buys one level of `track` (the game manager's copy of track `trackId`) and relabels `target`
// from the track after the press, bought or not. Returns whether the level was bought.
//
// Refused, with "Not Enough Money!", when the track is at its top or the coins are short. The
// raised track and the coins are stored in one transaction (a kill between two writes would give
// a free level), and before anything changes in play: when the store cannot commit, the purchase
// is refused as a whole, since the coins live only in the store and a level raised in memory
// alone would be a free level the next session takes back.
bool buyUpgradeLevel(GameManager& game, int trackId, UpdateStructor& track, ck::Button& target,
                     const UpgradeEffect& effect);

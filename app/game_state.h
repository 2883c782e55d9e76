// The state object of the scripting protocol: what a script sees of the running game, built from
// the session's managers and the scene contract's named objects.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/flow/game_data.h"
#include "game/weapons/bullet_type.h"
#include "platform/core/math.h"

class GameSession;
class Enemy;

namespace ck {
class Object;
}

namespace app {

// "Red" or "Blue".
std::string_view colourName(bulletType colour);

// An enemy on the field: an active clone handed out by the pool.
struct EnemyView {
    const ck::Object* root = nullptr;
    const Enemy* enemy = nullptr;
    ck::Vec3 position{};  // the body's world position
};
// Every enemy on the field (alive or lying dead), in scene order.
std::vector<EnemyView> enemiesOnField(GameSession& session);

// The saved game record as the game would read it, without the game's side effects: an unreadable
// record reads as the default one here, but is neither logged nor set aside (the game does that
// itself when it loads it).
GameData savedGame(GameSession& session);

// True when the object named `name` is active in the hierarchy.
bool shown(GameSession& session, std::string_view name);

// The whole state object. Takes the log lines written since the previous call.
nlohmann::json gameState(GameSession& session);

}  // namespace app

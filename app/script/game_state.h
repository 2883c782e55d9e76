// The state object of the scripting protocol: what a script sees of the running game, built from
// the session's managers and the scene contract's named objects.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/core/bullet_type.h"
#include "game/core/game_data.h"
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
// Whether a scene root is a pool clone of one of the enemy or boss templates (by its name).
bool isEnemyClone(GameSession& session, const ck::Object& root);
// The Enemy (or Boss) of an enemy root that is on the field: its body's, where the templates put
// it (`atBody`, may be null), else the first active one below the root.
const Enemy* fieldEnemy(const ck::Object& root, const Enemy* atBody);
// The Enemy on an enemy root's body (child 0), if any.
const Enemy* bodyEnemy(const ck::Object& root);

// The saved game record as the game would read it, without the game's side effects: an unreadable
// record reads as the default one here, but is neither logged nor set aside (the game does that
// itself when it loads it).
GameData savedGame(GameSession& session);

// True when the object named `name` is active in the hierarchy.
bool shown(GameSession& session, std::string_view name);

// The whole state object. Takes the log lines written since the previous call.
nlohmann::json gameState(GameSession& session);

}  // namespace app

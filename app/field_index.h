// FieldIndex: the built-in player's index of the scene's roots. What a root is (an enemy clone, a
// projectile, or neither) is worked out once per root and kept by instance id, so the look it
// takes every frame reads only the active roots' flags: no names compared, no component casts,
// however many objects the pool holds.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "app/game_state.h"

class Bullet;
class Enemy;
class GameSession;

namespace app {

class FieldIndex {
public:
    // Brings the index up to the scene's roots as they are now; call before reading, each frame.
    void refresh(GameSession& session);
    // Every enemy on the field, as enemiesOnField gives them (scene order), into `out`.
    void enemies(std::vector<EnemyView>& out) const;
    // Every enabled projectile whose root is active (the root and its Bullet), in scene order.
    void shots(std::vector<std::pair<const ck::Object*, const Bullet*>>& out) const;

private:
    enum class Kind : std::uint8_t { Other, Enemy, Shot };
    struct Entry {
        const ck::Object* root = nullptr;
        int id = 0;
        Kind kind = Kind::Other;
        const Enemy* enemy = nullptr;    // on the body, for an enemy
        const Bullet* bullet = nullptr;  // for a projectile
    };
    std::vector<Entry> entries_, previous_;
};

}  // namespace app

// FieldIndex: the built-in player's index of the scene's enemy and projectile roots. What a root
// is (an enemy clone, a projectile, or neither) is worked out once, when it becomes a root, and
// only the enemies and projectiles are kept, in scene order; the look it takes every frame reads
// their flags alone. The index follows the scene's roots by their serial numbers (Scene::roots),
// so a frame costs the roots added since the last one, not a walk of every object the pool holds.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "app/script/game_state.h"
#include "platform/core/ref.h"

class Bullet;
class Enemy;
class GameSession;

namespace ck {
class Scene;
}

namespace app {

class FieldIndex {
public:
    // Brings the index up to the scene's roots as they are now; call before reading, each frame.
    // The positions read until the next refresh are those of the first read after this one.
    void refresh(GameSession& session);
    // Every enemy on the field, as enemiesOnField gives them (scene order), into `out`.
    void enemies(std::vector<EnemyView>& out) const;
    // The same, only those alive (Enemy::isDie): the dead lying on the field are targets of
    // nothing, and their world positions are not worked out.
    void livingEnemies(std::vector<EnemyView>& out) const;
    // Every enabled projectile whose root is active (the root and its Bullet), in scene order.
    void shots(std::vector<std::pair<const ck::Object*, const Bullet*>>& out) const;

private:
    struct Entry {
        ck::Ref<ck::Object> ref;  // says whether the root is still there once roots have left
        const ck::Object* root = nullptr;
        std::uint64_t serial = 0;        // the root's rootSerial when it was indexed
        const Enemy* enemy = nullptr;    // on the body, for an enemy
        const Bullet* bullet = nullptr;  // for a projectile
        // The enemy's world position as worked out after the refresh numbered positionLook (0:
        // never): a second look before the next refresh reads it instead of walking the pose.
        mutable std::uint64_t positionLook = 0;
        mutable ck::Vec3 position{};
    };
    template <class Keep>
    void enemiesWhere(std::vector<EnemyView>& out, Keep keep) const;
    // Drops the entries whose root has left the scene's roots since it was indexed.
    static void dropGone(std::vector<Entry>& entries);

    const ck::Scene* scene_ = nullptr;
    std::uint64_t serialSeen_ = 0, removedSeen_ = 0;
    std::uint64_t looks_ = 0;  // refreshes so far
    std::vector<Entry> enemies_, shots_;
};

}  // namespace app

// FieldIndex: sorting the scene's roots once each, and the per-frame walk over the kept kinds.
#include "app/player/field_index.h"

#include <algorithm>

#include "game/enemies/enemy.h"
#include "game/scene/game_session.h"
#include "game/weapons/bullet.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace app {

void FieldIndex::dropGone(std::vector<Entry>& entries) {
    // A root that leaves and comes back is a new root with a new serial, and is indexed anew at
    // the tail, where the scene put it.
    std::erase_if(entries, [](const Entry& e) {
        const ck::Object* o = e.ref.get();
        return !o || o->rootSerial() != e.serial;
    });
}

void FieldIndex::refresh(GameSession& session) {
    ++looks_;
    const ck::Scene& scene = session.scene();
    // Another scene (or one started afresh in the same place): index it from the start.
    if (scene_ != &scene || scene.lastRootSerial() < serialSeen_ ||
        scene.rootsRemoved() < removedSeen_) {
        scene_ = &scene;
        serialSeen_ = 0;
        removedSeen_ = scene.rootsRemoved();
        enemies_.clear();
        shots_.clear();
    }
    if (scene.rootsRemoved() != removedSeen_) {
        removedSeen_ = scene.rootsRemoved();
        dropGone(enemies_);
        dropGone(shots_);
    }
    // The roots added since the last look are the tail with serials above the last one seen.
    const auto& roots = scene.roots();
    std::size_t first = roots.size();
    while (first > 0 && roots[first - 1]->rootSerial() > serialSeen_) --first;
    for (std::size_t i = first; i < roots.size(); ++i) {
        ck::Object& root = *roots[i];
        Entry e;
        e.root = &root;
        e.serial = root.rootSerial();
        if (const Bullet* b = root.get<Bullet>()) {
            e.ref = root.ref();
            e.bullet = b;
            shots_.push_back(std::move(e));
        } else if (isEnemyClone(session, root)) {
            e.ref = root.ref();
            e.enemy = bodyEnemy(root);
            enemies_.push_back(std::move(e));
        }
    }
    serialSeen_ = scene.lastRootSerial();
}

template <class Keep>
void FieldIndex::enemiesWhere(std::vector<EnemyView>& out, Keep keep) const {
    out.clear();
    for (const Entry& e : enemies_) {
        if (!e.root->activeInHierarchy()) continue;
        const Enemy* enemy = fieldEnemy(*e.root, e.enemy);
        if (!enemy || !keep(*enemy)) continue;
        // The enemy looked at may change (fieldEnemy), so the cache holds for e.enemy alone.
        if (enemy != e.enemy || e.positionLook != looks_) {
            const ck::Vec3 at = enemy->object().position();
            if (enemy != e.enemy) {
                out.push_back({e.root, enemy, at});
                continue;
            }
            e.position = at;
            e.positionLook = looks_;
        }
        out.push_back({e.root, enemy, e.position});
    }
}

void FieldIndex::enemies(std::vector<EnemyView>& out) const {
    enemiesWhere(out, [](const Enemy&) { return true; });
}

void FieldIndex::livingEnemies(std::vector<EnemyView>& out) const {
    enemiesWhere(out, [](const Enemy& e) { return e.isDie; });  // isDie: true while it lives
}

void FieldIndex::shots(std::vector<std::pair<const ck::Object*, const Bullet*>>& out) const {
    out.clear();
    for (const Entry& e : shots_)
        if (e.root->activeInHierarchy() && e.bullet->enabled()) out.emplace_back(e.root, e.bullet);
}

}  // namespace app

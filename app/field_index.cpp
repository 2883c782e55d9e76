// FieldIndex: sorting the scene's roots once each, and the per-frame walk over the kept kinds.
#include "app/field_index.h"

#include <utility>

#include "game/enemies/enemy.h"
#include "game/scene/game_session.h"
#include "game/weapons/bullet.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace app {

namespace {

// Roots leave the list a few at a time; a root not found this far past the previous one's place
// is looked at afresh.
constexpr std::size_t kLookAhead = 8;

}  // namespace

void FieldIndex::refresh(GameSession& session) {
    std::swap(entries_, previous_);
    entries_.clear();
    const auto& roots = session.scene().roots();
    std::size_t j = 0;
    for (const auto& owned : roots) {
        const ck::Object& root = *owned;
        const int id = root.instanceId();
        // The roots keep their order, so the entry kept for this root is at or a little after
        // the place of the previous one.
        std::size_t k = j;
        while (k < previous_.size() && k < j + kLookAhead && previous_[k].id != id) ++k;
        if (k < previous_.size() && previous_[k].id == id) {
            entries_.push_back(previous_[k]);
            j = k + 1;
            continue;
        }
        Entry e;
        e.root = &root;
        e.id = id;
        if (const Bullet* b = root.get<Bullet>()) {
            e.kind = Kind::Shot;
            e.bullet = b;
        } else if (isEnemyClone(session, root)) {
            e.kind = Kind::Enemy;
            e.enemy = bodyEnemy(root);
        }
        entries_.push_back(e);
    }
}

void FieldIndex::enemies(std::vector<EnemyView>& out) const {
    out.clear();
    for (const Entry& e : entries_) {
        if (e.kind != Kind::Enemy || !e.root->activeInHierarchy()) continue;
        if (const Enemy* enemy = fieldEnemy(*e.root, e.enemy))
            out.push_back({e.root, enemy, enemy->object().position()});
    }
}

void FieldIndex::shots(std::vector<std::pair<const ck::Object*, const Bullet*>>& out) const {
    out.clear();
    for (const Entry& e : entries_)
        if (e.kind == Kind::Shot && e.root->activeInHierarchy() && e.bullet->enabled())
            out.emplace_back(e.root, e.bullet);
}

}  // namespace app

// EnemyAI::Data: the copy of one enemy's state that the enemy job works on.

#include "game/enemies/enemy_ai.h"

#include "game/enemies/enemy.h"
#include "platform/core/object.h"

namespace JobSystem {

void EnemyAI::onCreate() {
    _enemy = object().getRef<Enemy>();
}

void EnemyAI::remapRefs(const ck::RefRemap& r) {
    r(_enemy);
}

Enemy* EnemyAI::enemy() const {
    if (Enemy* e = _enemy.get()) return e;
    // Not created yet (its object has never been active): find it now.
    return object().get<Enemy>();
}

EnemyAI::Data::Data(const EnemyAI& component) {
    const Enemy* enemy = component.enemy();
    if (!enemy) return;
    _instanceId = enemy->object().instanceId();
    _isDead = enemy->isDie;
    IsMoving = enemy->moving;
    _timer = 0;
    _damage = enemy->damage;
    _damageRate = enemy->damageRate;
    _speed = enemy->speed;
}

}  // namespace JobSystem

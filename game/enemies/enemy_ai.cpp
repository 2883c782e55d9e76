// EnemyAI::Data: the copy of one enemy's state that the enemy job works on.

#include "game/enemies/enemy_ai.h"

#include "game/enemies/enemy.h"
#include "platform/core/object.h"

namespace JobSystem {

EnemyAI::Data::Data(const EnemyAI& component) {
    const Enemy* enemy = component.object().get<Enemy>();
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

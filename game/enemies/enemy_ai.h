// EnemyAI: the marker that puts an enemy body on the enemy job's list, and the plain record the job
// works on.
//
// Jobs run on worker threads and must not touch scene objects, so the controller copies the state
// of each tracked enemy into one EnemyAI::Data per enemy before it schedules the job.
#pragma once

#include <cstddef>

#include "platform/core/component.h"
#include "platform/core/ref.h"

class Enemy;

namespace JobSystem {

class EnemyAI : public ck::Cloneable<EnemyAI> {
public:
    // One enemy's state as the job sees it. Plain and trivially copyable: it lives in a native
    // array that is zero-filled at allocation.
    struct Data {
        Data() = default;
        // Filled from the Enemy on the marker's own object; a marker without one gives a record
        // that reads as a standing, dead enemy (all zero).
        explicit Data(const EnemyAI& component);

        int instanceId() const { return _instanceId; }
        bool isDead() const { return _isDead; }
        float timer() const { return _timer; }
        float damage() const { return _damage; }
        float damageRate() const { return _damageRate; }
        float speed() const { return _speed; }

        bool IsMoving = false;  // the only field written back to the enemy

    private:
        int _instanceId = 0;
        bool _isDead = false;  // the enemy's isDie: true while it is alive
        float _timer = 0;
        float _damage = 0;
        float _damageRate = 0;
        float _speed = 0;
    };

    // The Enemy on the same object. Looked up once on creation: the controller copies thousands of
    // enemies every frame, and a search through the body's components for each costs more than
    // the copy itself.
    Enemy* enemy() const;
    // Starts loading the first `bytes` bytes of that Enemy, for loops over many markers.
    void prefetchEnemy(std::size_t bytes) const { _enemy.prefetch(bytes); }

    void onCreate() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    ck::Ref<Enemy> _enemy;
};

}  // namespace JobSystem

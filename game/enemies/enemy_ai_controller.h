// JobSystem::EnemyAIController: runs one parallel job per frame over a compact copy of the tracked
// enemies' state, then writes the walking flag back and forgets enemies that left play.
//
// The lists are scene data: the controller never adds to them, it only drops entries whose enemy is
// no longer active and empties them in RestartSystem. The job's step is empty for now; the cycle is
// the frame's hand-off point for moving per-enemy work off the main thread.
#pragma once

#include <vector>

#include "game/enemies/enemy_ai.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/jobs/native_array.h"

class Enemy;

namespace JobSystem {

// The per-frame job over the records. Execute must only touch record `index`.
struct EnemyAIUpdateJob {
    ck::ArrayView<EnemyAI::Data> EnemyDataArray;
    void Execute(int /*index*/) {}
};

class EnemyAIController : public ck::Cloneable<EnemyAIController> {
public:
    bool logAllEnemiesInList = false;
    // Position i of both lists is the same enemy.
    std::vector<ck::Ref<EnemyAI>> enemyAI;
    std::vector<ck::Ref<Enemy>> enemies;

    // Destroys every tracked enemy body (at the end of the frame) and empties the lists.
    void RestartSystem();

    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

    EnemyAIController() = default;
    // The records of a frame never outlive it, so a copy starts without any.
    EnemyAIController(const EnemyAIController& other);

private:
    std::vector<int> _toRemoveIndex;
    ck::NativeArray<EnemyAI::Data> _enemyAIDataArray;
    EnemyAIUpdateJob _job;
};

}  // namespace JobSystem

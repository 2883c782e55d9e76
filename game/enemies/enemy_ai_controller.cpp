// The enemy job's frame cycle: copy, run the job, write back, drop enemies that left play.

#include "game/enemies/enemy_ai_controller.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <string>

#include "game/enemies/enemy.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/jobs/job_scheduler.h"
#include "platform/jobs/parallel_for.h"

namespace JobSystem {

namespace {

// The tracked enemies are scattered over the heap and both loops of the cycle visit all of them,
// so each loop asks for the memory of the entries a few places ahead (see ck::prefetch): first the
// component a Ref leads to, then what that component leads to, each stage finding the lines the
// one before asked for.
constexpr std::size_t kAheadFirst = 32, kAheadSecond = 16, kAheadThird = 8;
// The marker; the Enemy up to its speed.
constexpr std::size_t kMarkerBytes = 96, kEnemyBytes = 200;

void prefetchCopy(const std::vector<ck::Ref<EnemyAI>>& markers, std::size_t i, std::size_t n) {
    if (i + kAheadFirst < n) markers[i + kAheadFirst].prefetch(kMarkerBytes);
    if (i + kAheadSecond < n)
        if (const EnemyAI* m = markers[i + kAheadSecond].get()) m->prefetchEnemy(kEnemyBytes);
    if (i + kAheadThird < n)
        if (const EnemyAI* m = markers[i + kAheadThird].get())
            if (const Enemy* e = m->enemy()) e->object().prefetchState();
}

void prefetchWriteBack(const std::vector<ck::Ref<Enemy>>& enemies, std::size_t i, std::size_t n) {
    if (i + kAheadFirst < n) enemies[i + kAheadFirst].prefetch(kEnemyBytes);
    if (i + kAheadSecond < n)
        if (const Enemy* e = enemies[i + kAheadSecond].get()) e->object().prefetchState();
}

}  // namespace

EnemyAIController::EnemyAIController(const EnemyAIController& other)
    : ck::Cloneable<EnemyAIController>(other),
      logAllEnemiesInList(other.logAllEnemiesInList),
      enemyAI(other.enemyAI),
      enemies(other.enemies) {}

void EnemyAIController::remapRefs(const ck::RefRemap& r) {
    for (auto& e : enemyAI) r(e);
    for (auto& e : enemies) r(e);
}

void EnemyAIController::onFrame() {
    // A native array's length is an int; no scene holds more enemies than that.
    const int n = static_cast<int>(std::min<std::size_t>(
        enemyAI.size(), static_cast<std::size_t>(std::numeric_limits<int>::max())));
    _enemyAIDataArray = ck::NativeArray<EnemyAI::Data>(n, ck::Allocation::Scratch);
    for (int i = 0; i < n; ++i) {
        prefetchCopy(enemyAI, static_cast<std::size_t>(i), static_cast<std::size_t>(n));
        const EnemyAI* marker = enemyAI[static_cast<std::size_t>(i)].get();
        _enemyAIDataArray[i] = marker ? EnemyAI::Data(*marker) : EnemyAI::Data();
    }
    _job.EnemyDataArray = _enemyAIDataArray.view();

    // The main thread waits at once, so it never touches the array while the job runs.
    ck::JobScheduler* scheduler = scene().system<ck::JobScheduler>();
    assert(scheduler && "the enemy job needs the scene's job scheduler");
    if (scheduler) {
        ck::JobHandle handle = ck::scheduleParallelFor(*scheduler, _job, n, 1);
        handle.complete();
    } else {
        for (int i = 0; i < n; ++i) _job.Execute(i);
    }

    _toRemoveIndex.clear();
    if (n > 0) {
        ck::Log* log = scene().system<ck::Log>();
        for (int i = 0; i < n; ++i) {
            prefetchWriteBack(enemies, static_cast<std::size_t>(i), enemies.size());
            Enemy* enemy = static_cast<std::size_t>(i) < enemies.size()
                               ? enemies[static_cast<std::size_t>(i)].get()
                               : nullptr;
            if (logAllEnemiesInList && log) {
                int id = enemy ? enemy->object().instanceId() : 0;
                log->info("++++++++++++++enemiesDataArray enemy id = " + std::to_string(id));
            }
            // A destroyed enemy is out of play as surely as an inactive one.
            if (!enemy || !enemy->object().activeInHierarchy()) {
                _toRemoveIndex.push_back(i);
            } else if (!enemy->isDie) {
                enemy->moving = _enemyAIDataArray[i].IsMoving;
            }
        }
        // Highest position first, so each removal leaves the ones still to go in place.
        for (auto it = _toRemoveIndex.rbegin(); it != _toRemoveIndex.rend(); ++it) {
            auto pos = static_cast<std::size_t>(*it);
            if (pos < enemies.size())
                enemies.erase(enemies.begin() + static_cast<std::ptrdiff_t>(pos));
            if (pos < enemyAI.size())
                enemyAI.erase(enemyAI.begin() + static_cast<std::ptrdiff_t>(pos));
        }
    }
    _job.EnemyDataArray = {};
    _enemyAIDataArray.dispose();
}

void EnemyAIController::RestartSystem() {
    for (auto& e : enemies)
        if (Enemy* enemy = e.get()) scene().destroy(enemy->object());
    enemies.clear();
    enemyAI.clear();
    _toRemoveIndex.clear();
}

}  // namespace JobSystem

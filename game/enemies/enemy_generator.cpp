// EnemyGenerator: the group timer, the groups, the boss and the placing of every enemy.

#include "game/enemies/enemy_generator.h"
#include "game/core/game_events.h"

#include <algorithm>
#include <limits>

#include "game/core/counter_math.h"
#include "game/enemies/interval_timer.h"
#include "game/enemies/pool_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"

// Feeds a level with enemies: a level start resets the timer, each frame of play time advances it,
// and a reached interval releases a group. Groups and the boss share Spawn, which takes an object
// from the pool, poses it and activates it; enemyCount is raised beforehand. Placing the boss sets
// the level manager's bossIsComing, which holds groups back until it is lowered, as a level start
// does.
thread_local EnemyGenerator* EnemyGenerator::Instance = nullptr;

namespace {

// A template list's length as the bound of an index draw.
int drawBound(std::size_t size) {
    return static_cast<int>(
        std::min<std::size_t>(size, static_cast<std::size_t>(std::numeric_limits<int>::max())));
}

}  // namespace

int EnemyGenerator::groupSizeForLevel(std::int32_t level,
                                      const rule_values::GeneratorValues& rules) {
    // The values document keeps the divisor at 1 or more and minGroup ≤ maxGroup; held here too,
    // as the rule reads: at most maxGroup, then at least minGroup.
    return std::max(std::min(level / std::max(rules.groupDivisor, 1), rules.maxGroup),
                    rules.minGroup);
}

float EnemyGenerator::genRateForLevel(float sceneGenRate, std::int32_t level,
                                      const rule_values::GeneratorValues& rules) {
    // The steps of a session that started at level 1 and won every level up to this one, in the
    // order and the precision it would take them: each level start clamps, each even one first
    // takes the step off. Once at the floor, or once a step no longer changes the interval (a
    // step of 0), nothing changes any more, so even a huge level number from a damaged save costs
    // a bounded number of steps (and `l` stays far from int32's top); a non-finite value stops at
    // once.
    const float lo = rules.minGenRate, hi = std::max(rules.minGenRate, rules.maxGenRate);
    float rate = std::clamp(sceneGenRate, lo, hi);
    for (std::int32_t l = 2; l <= level && rate > lo; l += 2) {
        const float next = std::clamp(rate - rules.genRateStep, lo, hi);
        if (next == rate) break;
        rate = next;
    }
    return rate;
}

EnemyGenerator::~EnemyGenerator() {
    // A newer generator may have taken over Instance, and its registration must survive this one's
    // destruction.
    if (Instance == this) Instance = nullptr;
}

void EnemyGenerator::onCreate() {
    Instance = this;
}

void EnemyGenerator::onFirstFrame() {
    if (GameManager* gm = GameManager::instance)
        if (LevelManager* lm = gm->_levelManager.get())
            lm->OnStart.subscribe(*this, &EnemyGenerator::OnStart);
}

void EnemyGenerator::OnStart() {
    GameManager* gm = GameManager::instance;
    LevelManager* lm = gm ? gm->_levelManager.get() : nullptr;
    if (!lm) return;
    if (!_hasSceneGenRate) {
        _sceneGenRate = enemyGenRate;
        _hasSceneGenRate = true;
    }
    enemyGenRate =
        genRateForLevel(_sceneGenRate, lm->GetGameData().Lvl, rulesOf(scene()).generator);
    lm->bossIsComing = false;
    _timer = 0;
}

void EnemyGenerator::onFrame() {
    GameManager* gm = GameManager::instance;
    LevelManager* lm = gm ? gm->_levelManager.get() : nullptr;
    if (!gm || !lm || !gm->PlayTime() || lm->bossIsComing) return;
    _timer += scene().clock().deltaTime;
    if (reachedIntervalExactlyOnce(_timer, enemyGenRate)) {
        Gen();
        // Without the reset the rounded quotient would stay 1 and a group would come every frame:
        // at a rate of 1.5, from 1.5 seconds until 3.
        _timer = 0;
    }
}

void EnemyGenerator::Gen() {
    if (enemies.empty()) {
        if (ck::Log* log = scene().system<ck::Log>())
            log->warning("the enemy generator has no enemy templates");
        return;
    }
    GameManager* gm = GameManager::instance;
    int i = _iRandom.Index(drawBound(enemies.size()));
    groupCount =
        groupSizeForLevel(gm->_levelManager->GetGameData().Lvl, rulesOf(scene()).generator);
    gm->enemyCount = saturatingAdd(gm->enemyCount, groupCount);
    const ck::Vec3 origin = object().position();
    for (int k = 0; k < groupCount; ++k) {
        ck::Vec3 offset = _mRandom.Range(ck::Vec3{-size.x, -size.y, -size.z}, size);
        Spawn(enemies[static_cast<std::size_t>(i)], origin + offset);
    }
}

void EnemyGenerator::Spawn(const ck::Ref<ck::Object>& obj, ck::Vec3 pos) {
    PoolManager* pool = PoolManager::instance;
    ck::Object* g = pool ? pool->Get(obj) : nullptr;
    if (!g) {
        if (ck::Log* log = scene().system<ck::Log>())
            log->warning("the pool gave no object for an enemy template");
        return;
    }
    // The position goes first because the facing is computed from it.
    g->setPosition(pos);
    if (ck::Object* d = destination.get())
        g->setRotation(ck::lookRotation(d->position() - g->position()));
    // Get has already activated a reused object, but a new clone has its template's active state.
    g->activate();
}

void EnemyGenerator::GenBoss() {
    GameManager* gm = GameManager::instance;
    LevelManager* lm = gm ? gm->_levelManager.get() : nullptr;
    if (!lm || lm->bossIsComing || bossGenerated) return;
    // Leaves before either flag is set, so groups keep coming when there is no boss template.
    if (bosses.empty()) return;
    gm->enemyCount = saturatingAdd(gm->enemyCount, 1);
    lm->bossIsComing = true;
    bossGenerated = true;
    int i = _iRandom.Index(drawBound(bosses.size()));
    Spawn(bosses[static_cast<std::size_t>(i)], object().position());
    if (GameEvents* events = gameEvents(scene())) events->OnBoss.invoke();
}

void EnemyGenerator::remapRefs(const ck::RefRemap& r) {
    for (auto& e : enemies) r(e);
    for (auto& b : bosses) r(b);
    r(destination);
}

// The object pool's queues, keyed by object name, and the timed give-back; the Disabler component.

#include "game/enemies/pool_manager.h"

#include <limits>

#include "platform/core/scene.h"

thread_local PoolManager* PoolManager::instance = nullptr;

PoolManager::~PoolManager() {
    if (instance == this) instance = nullptr;
}

void PoolManager::onCreate() {
    instance = this;
}

ck::Object* PoolManager::Get(const ck::Ref<ck::Object>& tmpl) {
    ck::Object* source = tmpl.get();
    if (!source || source->destroyRequested()) return nullptr;
    // Counts for the whole run; held at the limit rather than overflowing.
    if (spawnedUnits < std::numeric_limits<int>::max()) ++spawnedUnits;
    return take(*source);
}

ck::Object* PoolManager::GetUncounted(const ck::Ref<ck::Object>& tmpl) {
    ck::Object* source = tmpl.get();
    if (!source || source->destroyRequested()) return nullptr;
    return take(*source);
}

ck::Object* PoolManager::take(ck::Object& source) {
    // The key is built in storage kept for the purpose: a request is made for every shot.
    _key.assign(source.name());
    _key += "(Clone)";
    auto queue = disabledPool.find(_key);
    if (queue != disabledPool.end()) {
        while (!queue->second.empty()) {
            ck::Ref<ck::Object> head = queue->second.front();
            queue->second.pop_front();
            // An object destroyed while it waited is skipped (the scene, not the pool, owns it).
            ck::Object* reused = head.get();
            if (!reused || reused->destroyRequested()) continue;
            reused->activate();
            return reused;
        }
    }
    return &scene().clone(source);
}

void PoolManager::AddToDisablePool(ck::Object& obj) {
    obj.deactivate();
    disabledPool[obj.name()].push_back(obj.ref());
}

void PoolManager::Drop(ck::Object& obj) {
    obj.deactivate();
    if (!keepDropped) scene().destroy(obj);
}

void PoolManager::StartDiabler(ck::Object& obj, float time) {
    startRoutine(Disabler(obj.ref(), time));
}

ck::Routine PoolManager::Disabler(ck::Ref<ck::Object> obj, float time) {
    co_await ck::waitSeconds(time);
    if (ck::Object* o = obj.get()) AddToDisablePool(*o);
}

void Disabler::onActivate() {
    startRoutine(waiter());
}

ck::Routine Disabler::waiter() {
    co_await ck::waitSeconds(time);
    object().setActivation(active);
}

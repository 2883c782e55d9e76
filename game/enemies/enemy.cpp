// Enemy: walking, the castle attack, the colour rule, the death and the ragdoll.

#include "game/enemies/enemy.h"
#include "game/core/game_events.h"

#include <cassert>

#include "game/castle/tower.h"
#include "game/core/counter_math.h"
#include "game/enemies/boss.h"
#include "game/enemies/enemy_generator.h"
#include "game/enemies/interval_timer.h"
#include "game/enemies/pool_manager.h"
#include "game/flow/audio_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/weapons/rage_system.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/animation_controller.h"

namespace {

void warn(ck::Scene& scene, std::string_view text) {
    if (ck::Log* log = scene.system<ck::Log>()) log->warning(text);
}

}  // namespace

ck::Object& Enemy::root() const {
    ck::Object* parent = object().parent();
    return parent ? *parent : object();
}

namespace {

// The colliders of `o` and its subtree, inactive ones too, in inChildren's order.
template <class Visit>
void forEachCollider(const ck::Object& o, const Visit& visit) {
    for (auto& comp : o.components())
        if (ck::Collider* c = ck::Object::as<ck::Collider>(comp.get())) visit(*c);
    for (std::size_t i = 0; i < o.childCount(); ++i) forEachCollider(o.child(i), visit);
}

}  // namespace

void Enemy::onCreate() {
    if (!_hasTemplateSpeed) {
        _templateSpeed = speed;
        _hasTemplateSpeed = true;
    }
    _animator = object().getRef<ck::AnimationController>();

    if (object().childCount() > 1)
        mySkinnedMeshRenderer = object().child(1).getRef<ck::SkinnedMeshRenderer>();
    if (ck::SkinnedMeshRenderer* renderer = mySkinnedMeshRenderer.get()) {
        renderer->ownMaterial();
        defaultMat = renderer->material();
    } else {
        warn(scene(),
             "enemy \"" + root().name() + "\" has no skinned mesh renderer on its body's child 1");
    }

    _allCollider.clear();
    _ragdollRigidBodies.clear();
    // Counted first, so that a new clone fills its lists in one allocation each.
    std::size_t colliders = 0;
    forEachCollider(object(), [&](ck::Collider&) { ++colliders; });
    _allCollider.reserve(colliders);
    _ragdollRigidBodies.reserve(colliders);
    forEachCollider(object(), [&](ck::Collider& c) { _allCollider.push_back(ck::ref(c)); });
    for (std::size_t i = 0; i < _allCollider.size(); ++i) {
        ck::Collider* c = _allCollider[i].get();
        if (&c->object() == &object()) continue;
        if (ck::RigidBody* body = c->object().get<ck::RigidBody>()) {
            _ragdollRigidBodies.push_back(ck::ref(*body));
        } else {
            warn(scene(),
                 "ragdoll limb \"" + c->object().name() + "\" has a collider without a rigid body");
        }
    }
    if (_allCollider.empty()) warn(scene(), "enemy \"" + root().name() + "\" has no collider");
}

void Enemy::onActivate() {
    if (GameManager* gm = GameManager::instance) {
        if (LevelManager* lm = gm->_levelManager.get()) {
            lm->OnEnd.subscribe(*this, &Enemy::EnemyWin);
            _subscribedTo = ck::ref(*lm);
        }
    }
    isDie = true;
    if (ck::SkinnedMeshRenderer* renderer = mySkinnedMeshRenderer.get())
        renderer->setMaterial(defaultMat);
    EnableRg(false);
    // Around the template's own speed, so that reuse from the pool cannot make the speed drift.
    speed = _templateSpeed + _sRandom.Range(-speedRange, speedRange);
    myHealth = hp;
    moving = true;
}

void Enemy::onDeactivate() {
    if (LevelManager* lm = _subscribedTo.get()) lm->OnEnd.unsubscribe(*this, &Enemy::EnemyWin);
    _subscribedTo.reset();
}

void Enemy::onPhysicsStep() {
    if (!moving) return;
    EnemyGenerator* generator = EnemyGenerator::Instance;
    ck::Object* destination = generator ? generator->destination.get() : nullptr;
    if (!destination) return;

    ck::Object& r = root();
    ck::Vec3 p = r.position();
    ck::Vec3 d = destination->position();
    // `speed` is a distance per physics step, not per second; a negative one walks away.
    ck::Vec3 toward = d - p;
    float dist = ck::length(toward);
    if (p == d || (speed >= 0 && dist <= speed)) {
        r.setPosition(d);
    } else {
        r.setPosition(p + toward / dist * speed);
    }
}

void Enemy::onTouch(ck::Collider& other) {
    if (other.object().tag() != "Tower") return;
    moving = false;
    _timer += scene().clock().deltaTime;
    if (reachedIntervalExactlyOnce(_timer, damageRate)) {
        // The castle may fall inside this call, and with it the level: every enemy, this one
        // included, leaves the field before it returns.
        GameManager* gm = GameManager::instance;
        if (gm && gm->_tower) {
            if (GameEvents* events = gameEvents(scene()))
                events->OnCastleStruck.invoke(*this, damage);
            gm->_tower->GetDamage(damage);
        }
        _timer = 0;
    }
}

void Enemy::Hit(bulletType _type, float damage) {
    GameManager* gm = GameManager::instance;
    const bool rage = gm && gm->isRageActive;
    const bool counted = _type == type || rage;
    bool killed = false;
    if (counted) {
        if (RageSystem::instance) RageSystem::instance->ChangeRageValue(+1);
        myHealth -= damage;
        killed = myHealth <= 0;
        if (killed) Die(LevelState::Lose);
    } else {
        if (RageSystem::instance) RageSystem::instance->ChangeRageValue(-1);
        if (object().get<Boss>()) myHealth = myHealth + damage < hp ? myHealth + damage : hp;
    }
    if (GameEvents* events = gameEvents(scene())) {
        EnemyHit hit;
        hit.position = object().position();
        hit.shot = _type;
        hit.enemy = type;
        hit.counted = counted;
        hit.killed = killed;
        hit.boss = isBoss || object().get<Boss>() != nullptr;
        hit.damage = damage;
        events->OnEnemyHit.invoke(hit);
    }
}

void Enemy::Die(LevelState /*state*/) {
    if (AudioManager::instance) AudioManager::instance->PlayEffect(dieEffect, false, 0);
    if (GameManager* gm = GameManager::instance) {
        gm->enemyCount = saturatingAdd(gm->enemyCount, -1);
        gm->enemyKilled = saturatingAdd(gm->enemyKilled, +1);
    }
    if (ck::SkinnedMeshRenderer* renderer = mySkinnedMeshRenderer.get())
        renderer->setMaterial(DieMat);
    EnableRg(true);

    if (!_ragdollRigidBodies.empty()) {
        int i = _rRandom.Index(static_cast<int>(_ragdollRigidBodies.size()));
        // Hits arrive inside physics steps, so this is the step length: 100 up, or 10 for a boss.
        float dt = scene().clock().deltaTime;
        float v = isBoss ? dt * 10 * 50 : dt * 10 * 500;
        if (ck::RigidBody* limb = _ragdollRigidBodies[static_cast<std::size_t>(i)].get())
            limb->setVelocity({0, v, 0});
    }
    if (object().activeInHierarchy()) startRoutine(WaiterToDie());
}

ck::Routine Enemy::WaiterToDie() {
    moving = false;
    co_await ck::waitSeconds(4);
    if (PoolManager::instance) PoolManager::instance->AddToDisablePool(root());
}

void Enemy::EnableRg(bool enableRg) {
    isDie = !enableRg;
    if (ck::Object* a = armature.get()) a->setActivation(enableRg);
    if (!_allCollider.empty())
        if (ck::Collider* main = _allCollider.front().get()) main->setEnabled(!enableRg);
    if (ck::AnimationController* animator = _animator.get()) animator->setEnabled(!enableRg);
    for (auto& ref : _allCollider) {
        ck::Collider* c = ref.get();
        if (!c || &c->object() == &object()) continue;
        c->object().activate();
        c->setEnabled(enableRg);
    }
    for (auto& ref : _ragdollRigidBodies) {
        if (ck::RigidBody* body = ref.get()) {
            body->setUseGravity(enableRg);
            body->setKinematic(!enableRg);
        }
    }
}

void Enemy::EnemyWin(LevelState /*state*/) {
    moving = false;
    ck::Object& r = root();
    if (!r.activeInHierarchy()) return;
    // Off the field, walking or dead, and not back to the pool: the next level is served by the
    // pool's queues and new clones just as if this one had never been made, so a level plays the
    // same whatever the level before it left on the field. Deactivating stops a dead enemy's
    // pending WaiterToDie, so it is not queued either. Dropped, it is destroyed rather than kept
    // inactive for ever, so lost levels do not pile up enemies nobody will use again.
    if (PoolManager* pool = PoolManager::instance) {
        pool->Drop(r);
    } else {
        r.deactivate();
    }
}

void Enemy::remapRefs(const ck::RefRemap& r) {
    r(armature);
    r(mySkinnedMeshRenderer);
    r(_animator);
    for (auto& c : _allCollider) r(c);
    for (auto& b : _ragdollRigidBodies) r(b);
}

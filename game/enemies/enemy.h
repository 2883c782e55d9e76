// Enemy: one walking enemy. It walks straight at the destination each physics step, damages the
// castle at a fixed cadence while it touches it, takes hits by the colour rule, and at zero hit
// points collapses as a ragdoll and goes back to the pool 4 seconds later. When a level ends,
// every enemy still on the field, walking or dead, leaves it for good: dropped, not given back.
//
// Template layout the code relies on (built by game/scene/enemy_templates.h):
//   enemy root               what the pool hands out and takes back; walking moves it
//     enemy body             Enemy (or Boss), AnimationController, the main collider
//       armature (child 0)   shown only while the enemy lies dead; holds the ragdoll limbs, each
//                            with a collider and a rigid body
//       child 1              the SkinnedMeshRenderer that draws the enemy
// Only the main collider leads a weapon to the Enemy; limb colliders sit on objects without one.
#pragma once

#include <memory>
#include <vector>

#include "game/core/bullet_type.h"
#include "game/core/level_state.h"
#include "game/enemies/xorshift32.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/render/material.h"

namespace ck {
class AnimationController;
class AudioClip;
class Collider;
class Object;
class RigidBody;
class SkinnedMeshRenderer;
}  // namespace ck

class LevelManager;

class Enemy : public ck::Cloneable<Enemy> {
public:
    Enemy() = default;

    bool moving = true;
    // True while the enemy is alive, false from its death on.
    bool isDie = false;
    // Hit points the castle loses per attack, and seconds between attacks.
    float damage = 0;
    float damageRate = 1;
    // Full hit points.
    float hp = 1;
    // Chooses the weaker upward kick at death.
    bool isBoss = false;
    ck::MaterialPtr DieMat;
    std::shared_ptr<const ck::AudioClip> dieEffect;
    ck::Ref<ck::Object> armature;
    // Current hit points (read by the boss's bar and by the scene's state report).
    float myHealth = 0;
    bulletType type = bulletType::Red;
    ck::MaterialPtr defaultMat;
    ck::Ref<ck::SkinnedMeshRenderer> mySkinnedMeshRenderer;
    // Distance walked per physics step, in world units; redrawn on every activation around the
    // template's own speed, within ±speedRange.
    float speed = 0;
    float speedRange = 0;

    // A shot of colour `_type` hits the enemy for `damage` hit points.
    virtual void Hit(bulletType _type, float damage);

    void onCreate() override;
    void onActivate() override;
    void onDeactivate() override;
    void onPhysicsStep() override;
    void onTouch(ck::Collider& other) override;
    void remapRefs(const ck::RefRemap& r) override;

protected:
    // The death; its argument is not used (Hit passes Lose).
    virtual void Die(LevelState state);

private:
    // The enemy root: the body's parent (the body itself if it has none).
    ck::Object& root() const;
    void EnemyWin(LevelState state);
    ck::Routine WaiterToDie();
    // Switches between the living body (false) and the ragdoll (true).
    void EnableRg(bool enableRg);

    ck::Ref<ck::AnimationController> _animator;
    float _timer = 0;
    std::vector<ck::Ref<ck::Collider>> _allCollider;
    std::vector<ck::Ref<ck::RigidBody>> _ragdollRigidBodies;
    Xorshift32 _rRandom{Xorshift32::kDefaultSeed};
    Xorshift32 _sRandom{Xorshift32::kDefaultSeed};
    // The template's own speed: each activation draws around it, so a pooled enemy never drifts.
    // Copied with the component, so a clone of an untouched template captures the template's value.
    float _templateSpeed = 0;
    bool _hasTemplateSpeed = false;
    // The level manager whose level-end notification this enemy is subscribed to, so that it
    // unsubscribes from the same one.
    ck::Ref<LevelManager> _subscribedTo;
};

// GameEvents: what the rules tell whoever shows or sounds the game (hits, the castle's losses,
// rage mode, the boss, shots, purchases). The rules only raise these; nothing a subscriber does
// may change a rule, a saved record or the scripted state, so a game plays the same with every
// cue on, off or absent.
//
// It is a scene system, added by the game scene's builder; scenes built without it (small test
// scenes) simply raise nothing. Handlers run synchronously inside the rule that raised them, often
// inside a physics step, so they only note what happened and draw it in their own frame hook.
#pragma once

#include "game/core/bullet_type.h"
#include "platform/core/math.h"
#include "platform/core/notification.h"

namespace ck {
class Scene;
}

class Enemy;

struct EnemyHit {
    // Where the enemy's body stands.
    ck::Vec3 position{};
    bulletType shot = bulletType::Red;
    bulletType enemy = bulletType::Red;
    // The hit counted (right colour, or rage mode); otherwise it was deflected.
    bool counted = false;
    bool killed = false;
    bool boss = false;
    float damage = 0;
};

class GameEvents {
public:
    ck::Notification<const EnemyHit&> OnEnemyHit;
    // The castle lost `hit` hit points; `left` is its health bar's fill after the loss (0..1).
    ck::Notification<float, float> OnCastleHit;
    // An enemy strikes the castle for `damage`, just before the castle takes it (a report tells
    // which kinds bring castles down).
    ck::Notification<const Enemy&, float> OnCastleStruck;
    // Rage mode began (true) or ran out (false).
    ck::Notification<bool> OnRage;
    // The boss was placed on the field.
    ck::Notification<> OnBoss;
    // A weapon fired one shot of this colour.
    ck::Notification<bulletType> OnShot;
    // A coin purchase was made (true) or refused for want of coins (false).
    ck::Notification<bool> OnPurchase;
};

// The scene's game events, or nullptr when its builder added none.
GameEvents* gameEvents(const ck::Scene& scene);

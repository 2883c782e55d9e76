// A small player for tests and benchmarks that drives a GameSession only through a player's
// input: taps on named buttons and pointer presses at screen points. It aims at the live enemy of
// the current ammunition colour nearest the castle, leading it by the projectile's flight time,
// and releases (which flips the colour) when only enemies of the other colour are left.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "game/enemies/enemy.h"
#include "game/enemies/enemy_generator.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/ui_manager.h"
#include "game/scene/game_session.h"
#include "game/weapons/bullet.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/tir_bar.h"
#include "game/weapons/weapon.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/ui_input.h"

namespace session_test {

// Every enemy body on the field that is alive: its Enemy is active and has hit points left.
inline std::vector<Enemy*> liveEnemies(GameSession& s) {
    std::vector<Enemy*> out;
    for (const auto& root : s.scene().roots()) {
        if (!root->activeInHierarchy() || root->childCount() == 0) continue;
        Enemy* e = root->child(0).get<Enemy>();
        if (e && e->isActive() && e->myHealth > 0) out.push_back(e);
    }
    return out;
}

// A session in memory that keeps its log to itself, on a virtual screen of `screen` pixels.
inline SessionOptions quietSession(ck::Vec2 screen = {1080, 1920}) {
    SessionOptions o;
    o.inMemory = true;
    o.echoLog = false;
    o.screen = screen;
    return o;
}

// A walker of `colour` placed by the generator at `at`, found among the live enemies (null, with
// a test failure, when it is not there).
inline Enemy* spawnWalker(GameSession& s, bulletType colour, ck::Vec3 at) {
    const auto& t = s.objects().enemyTemplates;
    s.generator()->Spawn(colour == bulletType::Red ? t.red : t.blue, at);
    Enemy* found = nullptr;
    for (Enemy* e : liveEnemies(s))
        if (e->type == colour && ck::length(e->object().position() - at) < 1) found = e;
    EXPECT_NE(found, nullptr);
    return found;
}

// Where a world point is drawn on the session's screen (a test failure when behind the camera).
inline ck::Vec2 screenPoint(GameSession& s, ck::Vec3 world) {
    auto p = s.worldToScreen(world);
    EXPECT_TRUE(p.has_value());
    return p.value_or(ck::Vec2{});
}

inline void frames(GameSession& s, int n, float frameSeconds = 1.0f / 60) {
    for (int i = 0; i < n; ++i) s.advance(frameSeconds);
}

// The first level under way.
inline void startLevel(GameSession& s) {
    s.advance(1.0f / 60);
    EXPECT_EQ(s.tap("Play"), "");
    frames(s, 2);
}

inline bool shown(GameSession& s, const char* name) {
    ck::Object* o = s.scene().findByName(name);
    return o && o->activeInHierarchy();
}

class AimingPlayer {
public:
    explicit AimingPlayer(GameSession& s) : s_(s) {}

    // Call once before each frame while a level is on.
    void beforeFrame() {
        GameManager* gm = s_.gameManager();
        if (!gm || !gm->PlayTime()) {
            if (held_) release();
            return;
        }
        if (wantPress_) {
            wantPress_ = false;
            if (auto px = aimPoint()) press(*px);
            return;
        }
        std::optional<ck::Vec2> px = aimPoint();
        if (!px) {
            // Nothing of this colour to shoot, or the nearest threat is of the other: flip.
            if (!liveEnemies(s_).empty()) {
                if (!held_) press(offField());
                release();
                wantPress_ = true;
            }
            return;
        }
        if (held_) {
            s_.pointerMove(*px);
        } else {
            press(*px);
        }
    }

    // A point of the field where a press hits no control (the shot goes nowhere useful).
    ck::Vec2 offField() const { return {540, 1100}; }

    void release() {
        s_.pointerUp();
        held_ = false;
    }

private:
    void press(ck::Vec2 px) {
        // A press on a control would go to the control (Pause!), not to the gun.
        if (s_.ui().hitTest(px)) return;
        s_.pointerDown(px);
        held_ = true;
    }

    // The screen point under which the gun's shot meets the target, or nullopt when no live enemy
    // of the current colour (any colour in rage mode) is on the field.
    std::optional<ck::Vec2> aimPoint() {
        GameManager* gm = s_.gameManager();
        UIManager* ui = s_.uiManager();
        if (!gm || !ui) return std::nullopt;
        const bool rage = gm->isRageActive;
        // The nearest threat decides the colour; the nearest of the current colour is the target.
        Enemy* nearest = nullptr;
        Enemy* best = nullptr;
        for (Enemy* e : liveEnemies(s_)) {
            const float z = e->object().position().z;
            if (!nearest || z < nearest->object().position().z) nearest = e;
            if (!rage && e->type != ui->currentBullet) continue;
            if (!best || z < best->object().position().z) best = e;
        }
        if (!best || (nearest != best && nearest->type != ui->currentBullet && !rage &&
                      nearest->object().position().z < best->object().position().z - 4)) {
            return std::nullopt;
        }
        ck::Vec3 at = best->object().position();
        // Lead a walker by the shot's flight time.
        if (best->moving && s_.generator() && s_.generator()->destination) {
            const ck::Vec3 to = s_.generator()->destination->position() - at;
            const float d = ck::length(to);
            const float v = best->speed / 0.02f;
            const float flight = flightSeconds(at);
            if (d > 1e-3f) at = at + to / d * std::min(d, v * flight);
        }
        // A shot stops 1 to 3 units short of the gun's aim point, which is 3 units past the ground
        // point: aim a little short so the stops centre on the target.
        return s_.worldToScreen({at.x, 0, at.z - 0.6f});
    }

    float flightSeconds(ck::Vec3 at) const {
        GunManager* guns = s_.gunManager();
        Weapon* w = guns ? guns->CurrentGun().get() : nullptr;
        auto* gun = dynamic_cast<TirBar*>(w);
        if (!gun || gun->bullet.empty() || !gun->bullet[0]) return 0;
        const Bullet* b = gun->bullet[0]->get<Bullet>();
        if (!b || b->speed <= 0) return 0;
        return ck::distance(gun->object().position(), at) / b->speed;
    }

    GameSession& s_;
    bool held_ = false;
    bool wantPress_ = false;
};

}  // namespace session_test

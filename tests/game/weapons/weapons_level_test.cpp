// A whole level won with the finger alone: the full game scene, headless, played only by pointer
// presses at the screen points of enemies (through the main camera) and releases, which flip the
// ammunition colour. Shots of an enemy's own colour kill it and fill the rage meter; shots of the
// other colour leave it whole and drain the meter; the level is won.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "game/weapons/rage_system.h"
#include "game/weapons/tir_bar.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

class Finger {
public:
    explicit Finger(GameSession& s) : s_(s) {}

    bool held() const { return held_; }

    // Down (or moved, while down) at the point under which a shot meets `target`.
    bool aimAt(const Enemy& target) {
        std::optional<ck::Vec2> px = s_.worldToScreen(groundPointFor(target));
        if (!px || s_.ui().hitTest(*px)) return false;
        if (held_) {
            s_.pointerMove(*px);
        } else {
            s_.pointerDown(*px);
            held_ = true;
        }
        return true;
    }
    void lift() {
        if (!held_) return;
        s_.pointerUp();
        held_ = false;
    }
    // A tap where the camera ray meets nothing: no shot, only the colour flip of the release.
    void tapSky() {
        lift();
        std::optional<ck::Vec2> px = s_.worldToScreen({0, 200, 2000});
        ASSERT_TRUE(px);
        s_.pointerDown(*px);
        s_.pointerUp();
    }

private:
    // Where the finger goes for `target`: ahead of a walker by the shot's flight time, and a
    // little short, since a shot ends about its arrival distance before the point the gun aims
    // at (3 units beyond the ground point).
    ck::Vec3 groundPointFor(const Enemy& target) const {
        ck::Vec3 at = target.object().position();
        EnemyGenerator* gen = s_.generator();
        if (target.moving && gen && gen->destination) {
            ck::Vec3 to = gen->destination->position() - at;
            float d = ck::length(to);
            if (d > 1e-3f) at = at + to / d * std::min(d, target.speed / 0.02f * flightSeconds(at));
        }
        return {at.x, 0, at.z - 0.5f};
    }
    float flightSeconds(ck::Vec3 at) const {
        auto* gun = dynamic_cast<TirBar*>(s_.gunManager()->CurrentGun().get());
        if (!gun || gun->bullet.empty() || !gun->bullet[0]) return 0;
        const Bullet* b = gun->bullet[0]->get<Bullet>();
        return b && b->speed > 0 ? ck::distance(gun->object().position(), at) / b->speed : 0;
    }

    GameSession& s_;
    bool held_ = false;
};

// The living enemies on the field (bodies whose Enemy is active with hit points left).
std::vector<Enemy*> liveEnemies(GameSession& s) {
    std::vector<Enemy*> out;
    for (const auto& root : s.scene().roots()) {
        if (!root->activeInHierarchy() || root->childCount() == 0) continue;
        Enemy* e = root->child(0).get<Enemy>();
        if (e && e->isActive() && e->myHealth > 0) out.push_back(e);
    }
    return out;
}

// The enemy nearest the castle among those `wanted` accepts.
template <class Pred>
Enemy* nearest(GameSession& s, Pred wanted) {
    Enemy* best = nullptr;
    float bestZ = std::numeric_limits<float>::infinity();
    for (Enemy* e : liveEnemies(s)) {
        if (!wanted(*e)) continue;
        float z = e->object().position().z;
        if (z < bestZ) {
            bestZ = z;
            best = e;
        }
    }
    return best;
}

float rageFill(GameSession& s) {
    return s.rageSystem()->rageSlider->fillAmount();
}

class WeaponsLevel : public testing::Test {
protected:
    WeaponsLevel() {
        SessionOptions o;
        o.inMemory = true;
        o.echoLog = false;
        o.jobThreads = 1;
        s = std::make_unique<GameSession>(o);
        for (int i = 0; i < 3; ++i) s->advance(kFrame);
    }

    bool playing() { return s->gameManager()->PlayTime(); }
    bulletType colour() { return s->uiManager()->currentBullet; }

    // One frame of playing right: aim at the nearest enemy of the current colour (any colour in
    // rage mode); when only the other colour is left, lift the finger, which flips the colour.
    void playRightFrame(Finger& finger) {
        const bool rage = s->gameManager()->isRageActive;
        const bulletType c = colour();
        Enemy* target = nearest(*s, [&](const Enemy& e) { return rage || e.type == c; });
        if (target) {
            finger.aimAt(*target);
        } else if (finger.held() && !liveEnemies(*s).empty()) {
            finger.lift();
        }
        s->advance(kFrame);
    }

    std::unique_ptr<GameSession> s;
};

TEST_F(WeaponsLevel, TheFingerAloneWinsALevelByTheColourRule) {
    ASSERT_EQ(s->tap("Play"), "");
    s->advance(kFrame);
    ASSERT_TRUE(playing());
    Finger finger(*s);
    GameManager& gm = *s->gameManager();

    // Right colour first, until the meter has filled a little and an enemy has died.
    for (int i = 0; i < 30 * 30 && (gm.enemyKilled < 2 || rageFill(*s) <= 0.0f); ++i)
        playRightFrame(finger);
    ASSERT_GE(gm.enemyKilled, 2);
    ASSERT_GT(rageFill(*s), 0.0f);
    ASSERT_TRUE(playing());

    // Out of rage mode, shots of the other colour at one walker: it stays whole, the meter drains.
    for (int i = 0; i < 10 * 30 && gm.isRageActive; ++i) playRightFrame(finger);
    ASSERT_FALSE(gm.isRageActive);
    finger.lift();
    s->advance(kFrame);
    Enemy* walker = nullptr;
    for (int i = 0; i < 10 * 30 && !walker; ++i) {
        walker =
            nearest(*s, [&](const Enemy& e) { return !e.isBoss && e.object().position().z > 15; });
        if (!walker) s->advance(kFrame);
    }
    ASSERT_NE(walker, nullptr);
    if (walker->type == colour()) {
        finger.tapSky();
        s->advance(kFrame);
    }
    ASSERT_NE(walker->type, colour());
    const float fillBefore = rageFill(*s);
    const float healthBefore = walker->myHealth;
    for (int i = 0; i < 30; ++i) {
        finger.aimAt(*walker);
        s->advance(kFrame);
    }
    EXPECT_EQ(walker->myHealth, healthBefore);
    EXPECT_LT(rageFill(*s), fillBefore);

    // The release flips to the walker's colour; now the same aim kills it.
    finger.lift();
    s->advance(kFrame);
    ASSERT_EQ(walker->type, colour());
    for (int i = 0; i < 3 * 30 && walker->myHealth > 0; ++i) {
        finger.aimAt(*walker);
        s->advance(kFrame);
    }
    EXPECT_LE(walker->myHealth, 0.0f);

    // Play right to the end of the level.
    for (int i = 0; i < 120 * 30 && playing(); ++i) playRightFrame(finger);
    ASSERT_FALSE(playing());
    EXPECT_EQ(gm.lastLevelState, LevelState::Win);
    EXPECT_GT(gm.enemyKilled, 2);
    EXPECT_EQ(s->uiManager()->levelStateInResultMenu->text, "Win!");
}

}  // namespace

// Pause in the whole game, through a player's finger: the Pause and Resume presses never act as
// trigger presses, and while paused the shade takes every press on the field, so nothing fires and
// no release flips the ammunition colour.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/enemies/pool_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "game/scene/game_session.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/weapon.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/pointer_input.h"
#include "platform/ui/ui_input.h"
#include "tests/game/scene/session_player.h"

namespace {

using session_test::shown;

constexpr float kFrame = 1.0f / 60;

class PauseTest : public testing::Test {
protected:
    PauseTest() : s(options()) {
        frames(3);
        EXPECT_EQ(s.tap("Play"), "");
        frames(3);
        field = session_test::screenPoint(s, {0, 0, 12});
    }
    static SessionOptions options() { return session_test::quietSession(); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) s.advance(kFrame);
    }
    // A finger's press and lift at a screen point, a few frames apart, as a player taps.
    void tapAt(ck::Vec2 px) {
        s.pointerDown(px);
        frames(2);
        s.pointerUp();
        frames(2);
    }
    ck::Vec2 centreOf(const char* name) {
        ck::Object* o = s.scene().findByName(name);
        EXPECT_NE(o, nullptr) << name;
        std::optional<ck::Rect> r = o ? s.ui().rectOnScreen(*o) : std::nullopt;
        EXPECT_TRUE(r.has_value()) << name << " is on screen";
        return r ? r->center() : ck::Vec2{};
    }
    bool paused() { return s.scene().clock().timeScale == 0.0f; }
    bulletType colour() { return s.uiManager()->currentBullet; }
    Weapon& gun() { return *s.gunManager()->CurrentGun(); }
    // Pool requests so far: every shot takes its projectile from the pool.
    int handedOut() { return s.objects().flow.poolManager->spawnedUnits; }

    GameSession s;
    ck::Vec2 field{};
};

TEST_F(PauseTest, PauseAndResumePressesAreNoTriggerPresses) {
    ASSERT_TRUE(s.gameManager()->PlayTime());
    ASSERT_EQ(s.ui().hitTest(field), nullptr) << "the field point is clear of every control";
    const bulletType before = colour();
    const int requests = handedOut();

    tapAt(centreOf("Pause"));
    EXPECT_TRUE(paused());
    EXPECT_TRUE(shown(s, "Resume"));
    EXPECT_FALSE(gun().shooting);
    EXPECT_EQ(colour(), before) << "the Pause press flipped the colour";

    tapAt(centreOf("Resume"));
    EXPECT_FALSE(paused());
    EXPECT_TRUE(shown(s, "Pause"));
    EXPECT_FALSE(gun().shooting);
    EXPECT_EQ(colour(), before) << "the Resume press flipped the colour";
    EXPECT_EQ(handedOut(), requests) << "nothing was fired by either press";
}

TEST_F(PauseTest, WhilePausedTheShadeTakesPressesOnTheFieldAndNothingFiresOrFlips) {
    tapAt(centreOf("Pause"));
    ASSERT_TRUE(paused());
    const bulletType before = colour();
    const int requests = handedOut();

    // Taps and a long hold on the field, and a drag across it.
    for (int i = 0; i < 3; ++i) {
        tapAt(field);
        EXPECT_EQ(colour(), before) << "tap " << i << " flipped the colour";
        EXPECT_EQ(handedOut(), requests) << "tap " << i << " fired";
    }
    s.pointerDown(field);
    frames(30);
    EXPECT_FALSE(s.pointer().isHeld()) << "the press reached the shooting input";
    s.pointerMove(field + ck::Vec2{100, -200});
    frames(5);
    s.pointerUp();
    frames(2);

    EXPECT_FALSE(gun().shooting);
    EXPECT_EQ(colour(), before);
    EXPECT_EQ(handedOut(), requests);
    EXPECT_TRUE(paused());

    // After Resume the same press on the field fires again, and its release flips the colour.
    tapAt(centreOf("Resume"));
    ASSERT_FALSE(paused());
    s.pointerDown(field);
    frames(2);
    EXPECT_TRUE(gun().shooting);
    EXPECT_GT(handedOut(), requests);
    s.pointerUp();
    frames(1);
    EXPECT_NE(colour(), before);
}

}  // namespace

// A level played in the desktop window, its input routed through the session as the windowed game
// routes it: firing held when the window loses focus stops without flipping the ammunition's
// colour, as in the page; letting go in the window flips it.
#include <gtest/gtest.h>

#include <SDL.h>

#include "game/flow/ui_manager.h"
#include "game/weapons/game_play.h"
#include "game/weapons/weapon.h"
#include "tests/game/scene/session_picture_suite.h"

namespace {

class WindowFocus : public session_test::SessionPictureSuite<540, 960> {
protected:
    void SetUp() override {
        SessionPictureSuite::SetUp();
        if (setUpStopped()) return;
        window_->onPointerDown = [this](ck::Vec2 px) { s().pointerDown(px); };
        window_->onPointerMove = [this](ck::Vec2 px) { s().pointerMove(px); };
        window_->onPointerUp = [this](ck::Vec2) { s().pointerUp(); };
        window_->onPointerCancel = [this] { s().pointerCancel(); };
        frame();
    }
    void TearDown() override {
        if (window_) {
            window_->onPointerDown = nullptr;
            window_->onPointerMove = nullptr;
            window_->onPointerUp = nullptr;
            window_->onPointerCancel = nullptr;
        }
        SessionPictureSuite::TearDown();
    }

    void frame() {
        window_->pumpEvents(s().scene());
        s().advance(1.0f / 60);
    }
    void push(Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_WINDOWEVENT) {
            e.window.event = windowEvent;
        } else {
            const ck::Vec2 at = onScreen({0, 0, 30});
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = static_cast<Sint32>(at.x);
            e.button.y = static_cast<Sint32>(at.y);
        }
        SDL_PushEvent(&e);
    }
    bool shooting() {
        Weapon* w = s().gamePlay()->activeGun.get();
        return w && w->shooting;
    }
    bulletType colour() { return s().uiManager()->currentBullet; }
};

TEST_F(WindowFocus, FocusLostMidHoldStopsFiringAndKeepsTheColour) {
    if (setUpStopped()) return;
    const bulletType before = colour();
    push(SDL_MOUSEBUTTONDOWN);
    for (int i = 0; i < 10; ++i) frame();
    ASSERT_TRUE(shooting()) << "the hold fires";

    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    frame();
    frame();
    EXPECT_FALSE(shooting()) << "the hold ended with the focus";
    EXPECT_EQ(colour(), before) << "switching windows is no release";
    // The button let go of in the other window changes nothing either.
    push(SDL_MOUSEBUTTONUP);
    frame();
    EXPECT_EQ(colour(), before);

    // Back in the window, a hold let go of flips the colour as ever.
    push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    push(SDL_MOUSEBUTTONDOWN);
    for (int i = 0; i < 5; ++i) frame();
    ASSERT_TRUE(shooting());
    push(SDL_MOUSEBUTTONUP);
    frame();
    frame();
    EXPECT_FALSE(shooting());
    EXPECT_NE(colour(), before);
}

}  // namespace

// A suite that draws a game in a hidden window and reads its pixels back: each test starts with a
// session in memory on a screen of the window's size, a level begun by tapping Play. A test's own
// SetUp calls this one first and returns when it has skipped or failed.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "game/scene/game_session.h"
#include "tests/game/scene/session_player.h"
#include "tests/platform/window/hidden_window.h"

namespace session_test {

template <int Width, int Height>
class SessionPictureSuite : public test_window::HiddenWindowSuite<Width, Height> {
protected:
    void SetUp() override {
        if (!this->renderer_) GTEST_SKIP() << this->skipReason_;
        session = std::make_unique<GameSession>(quietSession(this->window_->drawableSize()));
        session->advance(1.0f / 60);
        ASSERT_EQ(session->tap("Play"), "");
    }
    void TearDown() override { session.reset(); }
    // True when SetUp has skipped the test or failed, and the test's own set-up must stop.
    static bool setUpStopped() {
        return ::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure();
    }

    GameSession& s() { return *session; }
    // Where a world point is drawn in the window.
    ck::Vec2 onScreen(ck::Vec3 world) { return screenPoint(s(), world); }

    std::unique_ptr<GameSession> session;
};

}  // namespace session_test

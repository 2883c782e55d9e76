/*
 * Steps a session in fixed frames: the player acts, one frame runs, and PlayTime() compared with
 * inLevel_ shows whether an attempt started or ended.
 */
#include "app/player/attempts.h"

#include "app/script/game_state.h"
#include "game/flow/game_manager.h"
#include "game/scene/game_session.h"
#include "platform/core/scene.h"

namespace app {

Attempts::Attempts(GameSession& session, AutoPlayer& player, const Skill& skill)
    : session_(session), player_(player), gm_(*session.gameManager()), skill_(skill) {
    session_.advance(kAutoplayFrameSeconds);
    // Stuck time counts from here, so game time already on the clock is left out.
    lastChange_ = session_.scene().clock().time;
}

void Attempts::leaveResultScreen(const std::function<void()>& afterFrame) {
    for (int n = 0; n < 600 && !shown(session_, "menu"); ++n) {
        player_.act(session_);
        session_.advance(kAutoplayFrameSeconds);
        afterFrame();
    }
}

Attempts::Event Attempts::next() {
    player_.act(session_);
    session_.advance(kAutoplayFrameSeconds);
    const double now = session_.scene().clock().time;
    const bool playing = gm_.PlayTime();
    Event event = Event::None;
    if (!inLevel_ && playing) {
        inLevel_ = true;
        lastChange_ = now;
        event = Event::Started;
    } else if (inLevel_ && !playing) {
        inLevel_ = false;
        lastChange_ = now;
        // Any state but Win counts as a loss: loss, loss, win, loss gives 1, 2, 0, 1.
        lostInARow_ = gm_.lastLevelState == LevelState::Win ? 0 : lostInARow_ + 1;
        event = Event::Ended;
    }
    // lastChange_ stays put, so Stuck repeats on each call until play starts or stops.
    if (event == Event::None && now - lastChange_ > kAutoplayStuckSeconds) event = Event::Stuck;
    return event;
}

}  // namespace app

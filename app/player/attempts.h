// Attempts: a game played by the built-in player frame by frame and counted attempt by attempt,
// the one loop `chromakeep autoplay` and each balance player run, so the two play the same game.
// A level attempt starts when play starts and ends when it stops; a run with no start or end for
// kStuckSeconds of game time is stuck; after each end the player may close the game (its
// patience, skill.h).
#pragma once

#include <functional>

#include "app/player/auto_player.h"
#include "app/player/skill.h"

class GameManager;
class GameSession;

namespace app {

// Fixed frames of a 60 Hz display: the same run on every machine, whatever its speed.
inline constexpr float kAutoplayFrameSeconds = 1.0f / 60.0f;
// Game seconds without a level ending after which a run is taken to be stuck (a level lasts at
// most 80 s and the boss walks for well under a minute after it).
inline constexpr double kAutoplayStuckSeconds = 600;

class Attempts {
public:
    enum class Event { None, Started, Ended, Stuck };

    // Runs the first frame, before the first tap, as a window shows the game before a player
    // touches it. The session, its game manager and the player must outlive this.
    Attempts(GameSession& session, AutoPlayer& player, const Skill& skill);

    // The player acts and one frame runs; what that frame brought.
    Event next();
    bool inLevel() const { return inLevel_; }
    // After an end: whether the player has closed the game, and the lost attempts in a row.
    bool closed() const { return skill_.givesUp(lostInARow_); }
    int lostInARow() const { return lostInARow_; }
    // Leaves the last result screen as a player would (a win moves the saved level on only then),
    // calling `afterFrame` after each frame, for at most 600 frames.
    void leaveResultScreen(const std::function<void()>& afterFrame);

private:
    GameSession& session_;
    AutoPlayer& player_;
    const GameManager& gm_;
    Skill skill_;
    bool inLevel_ = false;
    double lastChange_ = 0;
    int lostInARow_ = 0;
};

}  // namespace app

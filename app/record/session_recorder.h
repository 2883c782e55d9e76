// SessionRecorder: writes a session to a JSON-lines file as a scenario of the scripting protocol:
// a `start` line (the seed, the screen, the saved settings the game started from, whether ads were
// on), then the frames in runs of equal length, every screen change, press, move, release and
// successful tap where it happened, and at the end a `state` line holding the state the session
// ended in. `chromakeep script FILE` plays it back headless to that same state.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "game/scene/game_session.h"

namespace app {

class SessionRecorder final : public SessionObserver {
public:
    // Opens (truncates) the file. Throws UsageError when it cannot be written.
    explicit SessionRecorder(std::string path);
    ~SessionRecorder() override;
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    // Starts recording `session`, which must not have run a frame yet: writes its start line. A
    // recorder may be moved on to a new session (detached from the old one while it still lives);
    // the file then holds a start line for each.
    void attach(GameSession& session);
    void detach();
    // A state object was taken (it empties the log the next state reports).
    void stateTaken();
    // Writes the final state line and stops recording. Throws UsageError when the file could not
    // be written. Returns the final state.
    nlohmann::json finish();
    bool finished() const { return session_ == nullptr; }

    // --- SessionObserver ---
    void frameStarting(float frameSeconds) override;
    void pointerDown(ck::Vec2 screenPx) override;
    void pointerMove(ck::Vec2 screenPx) override;
    void pointerUp() override;
    void pointerCancel() override;
    void tapped(std::string_view buttonName) override;

private:
    void write(nlohmann::json command);
    void flushFrames();
    // Writes a screen line when the session's screen is not the one last written.
    void noteScreen();

    std::string path_;
    std::ofstream out_;
    GameSession* session_ = nullptr;
    long lines_ = 0;
    float frameSeconds_ = 0;  // the frame length of the last dt line; 0 before the first
    std::uint64_t pendingFrames_ = 0;
    ck::Vec2 screen_{};
};

// Lets the recorder (may be null) go of its session when it goes. Declared after the session, it
// makes the recording let go before the session is destroyed, on every way out of a run.
struct RecorderRelease {
    SessionRecorder* recorder = nullptr;
    ~RecorderRelease() {
        if (recorder) recorder->detach();
    }
};

// Replaces `session` with a new game built from `options` (a recording's start line), moving
// `recorder` (may be null) on to it. The old game lives until the recorder has let go of it; when
// building the new one throws, nothing changes.
GameSession& replaceSession(std::unique_ptr<GameSession>& session, SessionOptions options,
                            SessionRecorder* recorder);

}  // namespace app

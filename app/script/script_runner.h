// ScriptRunner: the scripting protocol's commands applied to a game session, one input line at a
// time, each answered by exactly one JSON reply. A bad line is answered with {"error": ...,
// "line": N} and changes nothing; the runner goes on with the next one.
//
// A recording (session_recorder.h) is a scenario too: its `start` line begins a new game, each
// line's check is verified (a line changed by hand is refused and named), and its last `state`
// line compares the state reached with the recorded one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/record/recording.h"

class GameSession;

namespace app {

class SessionRecorder;

class ScriptRunner {
public:
    static constexpr float kDefaultFrameSeconds = 1.0f / 60.0f;
    // Longest frame a script may ask for (the loop caps a frame's scaled time at 1/3 s anyway).
    static constexpr float kMaxFrameSeconds = 10.0f;
    // Most frames one command may run: about two days of game at 60 frames a second, so a typo
    // cannot turn into a run that never ends.
    static constexpr double kMaxFramesPerCommand = 1.0e7;

    // Builds the new game a `start` line asks for and returns it; the runner goes on with it. A
    // recorder of the run moves on to it there. Throws UsageError when it cannot (the message
    // becomes the error reply), leaving the old game as it was.
    using Restart = std::function<GameSession&(const SessionStart&)>;

    explicit ScriptRunner(GameSession& session, Restart restart = {})
        : session_(&session), restart_(std::move(restart)) {}

    // Runs one input line and returns its reply.
    nlohmann::json handle(std::string_view line);
    // True once a quit command has been run.
    bool quitRequested() const { return quit_; }
    float frameSeconds() const { return frameSeconds_; }
    GameSession& session() const { return *session_; }
    // Tells `recorder` of the state lines of this run (null: nobody).
    void setRecorder(SessionRecorder* recorder) { recorder_ = recorder; }

    // A recording was replayed and did not follow it: a line failed its check or the state
    // reached differs from the recorded one. The first such problem, with its line number.
    bool diverged() const { return !divergence_.empty(); }
    const std::string& divergence() const { return divergence_; }

private:
    nlohmann::json run(const nlohmann::json& command);
    nlohmann::json start(const nlohmann::json& command);
    nlohmann::json state(const nlohmann::json& command);
    void verify(nlohmann::json& command);
    void advanceFrames(double frames);
    void diverge(const std::string& why);

    GameSession* session_;
    Restart restart_;
    SessionRecorder* recorder_ = nullptr;
    float frameSeconds_ = kDefaultFrameSeconds;
    bool quit_ = false;
    long line_ = 0;
    // Once a checked line has been read, every line must carry a valid check.
    bool recording_ = false;
    // A start line has begun a game of the script's own.
    bool started_ = false;
    std::string divergence_;
};

}  // namespace app

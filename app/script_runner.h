// ScriptRunner: the scripting protocol's commands applied to a game session, one input line at a
// time, each answered by exactly one JSON reply. A bad line is answered with {"error": ...} and
// changes nothing; the runner goes on with the next one.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

class GameSession;

namespace app {

class ScriptRunner {
public:
    static constexpr float kDefaultFrameSeconds = 1.0f / 60.0f;
    // Longest frame a script may ask for (the loop caps a frame's scaled time at 1/3 s anyway).
    static constexpr float kMaxFrameSeconds = 10.0f;
    // Most frames one command may run: about two days of game at 60 frames a second, so a typo
    // cannot turn into a run that never ends.
    static constexpr double kMaxFramesPerCommand = 1.0e7;

    explicit ScriptRunner(GameSession& session) : session_(session) {}

    // Runs one input line and returns its reply.
    nlohmann::json handle(std::string_view line);
    // True once a quit command has been run.
    bool quitRequested() const { return quit_; }
    float frameSeconds() const { return frameSeconds_; }

private:
    nlohmann::json run(const nlohmann::json& command);
    void advanceFrames(double frames);

    GameSession& session_;
    float frameSeconds_ = kDefaultFrameSeconds;
    bool quit_ = false;
};

}  // namespace app

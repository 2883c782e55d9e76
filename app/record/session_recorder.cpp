#include "app/record/session_recorder.h"

#include <cerrno>
#include <cstring>

#include "app/options.h"
#include "app/record/recording.h"
#include "app/script/game_state.h"
#include "app/script/json_number.h"
#include "app/script/script_runner.h"
#include "app/values/values_document.h"
#include "platform/input/screen.h"

using nlohmann::json;

namespace app {

SessionRecorder::SessionRecorder(std::string path) : path_(std::move(path)) {
    out_.open(path_, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out_) throw UsageError{"cannot write recording " + path_ + ": " + std::strerror(errno)};
}

SessionRecorder::~SessionRecorder() {
    if (session_) session_->setObserver(nullptr);
}

void SessionRecorder::write(json command) {
    ++lines_;
    command[kCheckMember] = lineCheck(lines_, command);
    out_ << compactText(command) << '\n';
}

void SessionRecorder::flushFrames() {
    if (pendingFrames_ == 0) return;
    write({{"do", "frames"}, {"n", pendingFrames_}});
    pendingFrames_ = 0;
}

void SessionRecorder::detach() {
    if (!session_) return;
    flushFrames();
    session_->setObserver(nullptr);
    session_ = nullptr;
}

void SessionRecorder::attach(GameSession& session) {
    detach();
    session_ = &session;
    json records = json::object();
    for (const auto& [key, value] : session.startingRecords()) records[key] = value;
    screen_ = session.screen().size();
    json start{{"do", "start"},
               {"seed", session.options().seed},
               {"screen", {static_cast<int>(screen_.x), static_cast<int>(screen_.y)}},
               {"records", std::move(records)},
               {"ads", session.options().adKey.has_value()}};
    // Only a game drawn in a window says so; a headless recording reads as it always has.
    if (session.options().window) start["window"] = true;
    // Likewise only a game of other values than the game's own carries them, all of them.
    if (!defaultValues(session.options().values))
        start["values"] = json::parse(valuesDocument(session.options().values, false).dump());
    // The design Settings' Difficulty may switch to at any level start, so a replay plays what
    // the player played even after the game's own gentle design has changed.
    start["gentle"] = json::parse(rulesDocument(session.options().gentle).dump());
    write(start);
    // A started game runs at the default frame length until a dt line says otherwise.
    frameSeconds_ = 1.0f / 60.0f;
    session.setObserver(this);
}

void SessionRecorder::noteScreen() {
    const ck::Vec2 screen = session_->screen().size();
    if (screen == screen_) return;
    flushFrames();
    screen_ = screen;
    write({{"do", "screen"}, {"size", {static_cast<int>(screen.x), static_cast<int>(screen.y)}}});
}

void SessionRecorder::frameStarting(float seconds) {
    // The window resizes the screen behind the session's back; it is seen here, before the frame
    // that first runs with the new size (and at the end, for a resize after the last frame).
    noteScreen();
    if (seconds != frameSeconds_) {
        flushFrames();
        frameSeconds_ = seconds;
        write({{"do", "dt"}, {"seconds", f32(seconds)}});
    }
    ++pendingFrames_;
    // A replay runs at most this many frames per command.
    if (pendingFrames_ >= static_cast<std::uint64_t>(ScriptRunner::kMaxFramesPerCommand))
        flushFrames();
}

// Each input is written after the screen it was made on (a window may have been resized since the
// last frame).
void SessionRecorder::pointerDown(ck::Vec2 px) {
    noteScreen();
    flushFrames();
    write({{"do", "press"}, {"at", f32(px)}});
}

void SessionRecorder::pointerMove(ck::Vec2 px) {
    noteScreen();
    flushFrames();
    write({{"do", "move"}, {"at", f32(px)}});
}

void SessionRecorder::pointerUp() {
    noteScreen();
    flushFrames();
    write({{"do", "release"}});
}

void SessionRecorder::pointerCancel() {
    flushFrames();
    write({{"do", "cancel"}});
}

void SessionRecorder::tapped(std::string_view button) {
    noteScreen();
    flushFrames();
    write({{"do", "tap"}, {"button", std::string(button)}});
}

void SessionRecorder::stateTaken() {
    if (!session_) return;
    flushFrames();
    write({{"do", "state"}});
}

json SessionRecorder::finish() {
    json state;
    if (session_) {
        noteScreen();
        flushFrames();
        state = gameState(*session_);
        // How long saves waited for a busy store is this machine's, not the game's: a replay,
        // in memory, never waits.
        state["storeWaiting"] = nullptr;
        write({{"do", "state"}, {"expect", state}});
        session_->setObserver(nullptr);
        session_ = nullptr;
    }
    out_.flush();
    if (!out_) throw UsageError{"cannot write recording " + path_ + ": " + std::strerror(errno)};
    return state;
}

GameSession& replaceSession(std::unique_ptr<GameSession>& session, SessionOptions options,
                            SessionRecorder* recorder) {
    auto next = std::make_unique<GameSession>(std::move(options));
    if (recorder) recorder->detach();
    session.swap(next);
    next.reset();
    if (recorder) recorder->attach(*session);
    return *session;
}

}  // namespace app

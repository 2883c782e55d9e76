// The scripting protocol's commands: frames, dt, seconds, until, press, move, release, tap, state,
// prefs and quit, and for recordings start and screen.
#include "app/script/script_runner.h"

#include <cmath>
#include <string>

#include "app/options.h"
#include "app/record/session_recorder.h"
#include "app/script/game_state.h"
#include "app/script/json_number.h"
#include "app/script/line_limits.h"
#include "app/script/scene_names.h"
#include "app/values/values_document.h"
#include "game/scene/game_session.h"
#include "platform/storage/key_value_store.h"

using nlohmann::json;

namespace app {

namespace {

// A command that cannot be run; its message becomes the error reply.
struct CommandError {
    std::string message;
};

// The reference points into `command` and lasts only as long as it does. Reading "do" as text for
// the message relies on run having checked that it is a string.
const json& member(const json& command, const char* name) {
    auto it = command.find(name);
    if (it == command.end())
        throw CommandError{std::string("\"") + command.value("do", "") + "\" needs \"" + name +
                           "\""};
    return *it;
}

double number(const json& command, const char* name) {
    const json& v = member(command, name);
    if (!v.is_number()) throw CommandError{std::string("\"") + name + "\" must be a number"};
    double d = v.get<double>();
    if (!std::isfinite(d)) throw CommandError{std::string("\"") + name + "\" must be finite"};
    return d;
}

std::string text(const json& command, const char* name) {
    const json& v = member(command, name);
    if (!v.is_string()) throw CommandError{std::string("\"") + name + "\" must be a string"};
    return v.get<std::string>();
}

// A JSON array of `n` finite numbers that fit a float.
bool point(const json& v, std::size_t n, float out[3]) {
    if (!v.is_array() || v.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        double d = v[i].get<double>();
        if (!std::isfinite(d) || std::fabs(d) > 1e30) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool isPanel(std::string_view name) {
    for (std::string_view p : kPanelNames)
        if (p == name) return true;
    return false;
}

json ok() {
    return {{"ok", true}};
}

// A screen size in pixels as the --screen option takes it.
bool screenSize(const json& v, ck::Vec2& out) {
    if (!v.is_array() || v.size() != 2) return false;
    // An unsigned value too large for long long turns negative in the conversion and so fails the
    // lower bound.
    for (std::size_t i = 0; i < 2; ++i)
        if (!v[i].is_number_integer() || v[i].get<long long>() < 64 ||
            v[i].get<long long>() > 16384)
            return false;
    out = {static_cast<float>(v[0].get<long long>()), static_cast<float>(v[1].get<long long>())};
    return true;
}

}  // namespace

json ScriptRunner::handle(std::string_view line) {
    // Counts each line handed in, bad and empty ones too, because the number goes into error
    // replies and into the check of a recorded line.
    ++line_;
    // Lines are split at the newline alone, so one from a file with CRLF endings still has its
    // carriage return. It is dropped before the length is measured.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The parser would skip a byte-order mark; a line is one JSON object and nothing else.
    if (line.starts_with("\xEF\xBB\xBF"))
        return {{"error", "a line must not start with a byte-order mark"}};
    // Has to come before the parse, whose memory use these bounds limit. Such a line never reaches
    // the catch blocks below, so a replay's divergence is noted here.
    if (std::string beyond = lineBeyondLimits(line); !beyond.empty()) {
        if (recording_) {
            beyond = "line " + std::to_string(line_) + ": " + beyond;
            diverge(beyond);
        }
        return {{"error", beyond}, {"line", line_}};
    }
    json command = json::parse(line, nullptr, /*allow_exceptions=*/false);
    std::string why;
    try {
        if (command.is_discarded()) throw CommandError{"not a JSON line"};
        if (!command.is_object()) throw CommandError{"a command is a JSON object"};
        // Checked before it is run, so a line that fails its check never touches the session.
        verify(command);
        return run(command);
    } catch (const CommandError& e) {
        why = e.message;
    } catch (const UsageError& e) {
        why = e.message;
    }
    // In a recording every line counts: one that cannot run leaves the replay off its track, and
    // the message names the line, as the recording is a file someone may have edited.
    if (recording_) {
        why = "line " + std::to_string(line_) + ": " + why;
        diverge(why);
    }
    return {{"error", why}, {"line", line_}};
}

void ScriptRunner::diverge(const std::string& why) {
    // Only the first problem is kept, since later ones may merely follow from it. Empty means no
    // divergence, so `why` must hold text.
    if (divergence_.empty()) divergence_ = why;
}

void ScriptRunner::verify(json& command) {
    auto it = command.find(kCheckMember);
    if (it == command.end()) {
        if (recording_) throw CommandError{"no check: the line was added to the recording by hand"};
        return;
    }
    // Set before the check is compared: even a wrong check marks the input as a recording, and
    // from then on each line needs a valid one.
    recording_ = true;
    // A copy, because erasing the member ends the life of what `it` points to. It is erased
    // because lineCheck is computed over the command without its check; the line number goes in
    // too, so a moved line no longer matches.
    const json check = *it;
    command.erase(it);
    if (!check.is_string() || check.get<std::string>() != lineCheck(line_, command))
        throw CommandError{
            "not as recorded (the line was changed or moved, or a line before it added or "
            "removed by hand)"};
    // Without its own game a recording would play on whatever save this run opened.
    if (!started_ && !(command.contains("do") && command["do"] == "start"))
        throw CommandError{line_ == 1 ? "a recording begins with its start line"
                                      : "not run: the recording's start line was refused"};
}

void ScriptRunner::inputEnded() {
    // endReached_ is set by a `state` line with an "expect" member, so a recording cut short
    // before it counts as diverged even if all its lines ran.
    if (recording_ && !endReached_)
        diverge("the recording ends at line " + std::to_string(line_) + " before its end state");
}

void ScriptRunner::advanceFrames(double frames) {
    // Written as a negation so that NaN is refused too. The test comes before the cast, as
    // converting a double outside the range of long is undefined.
    if (!(frames >= 0) || frames > kMaxFramesPerCommand)
        throw CommandError{"at most " + std::to_string(static_cast<long>(kMaxFramesPerCommand)) +
                           " frames per command"};
    const auto n = static_cast<long>(frames);
    for (long i = 0; i < n; ++i) session_->advance(frameSeconds_);
}

json ScriptRunner::run(const json& c) {
    auto it = c.find("do");
    if (it == c.end() || !it->is_string()) throw CommandError{"a command needs \"do\": NAME"};
    const std::string what = it->get<std::string>();

    if (what == "frames") {
        const json& n = member(c, "n");
        if (!n.is_number_integer() || n.get<long long>() < 0)
            throw CommandError{"\"n\" must be a whole number of frames, 0 or more"};
        advanceFrames(static_cast<double>(n.get<long long>()));
        return ok();
    }
    if (what == "dt") {
        double s = number(c, "seconds");
        if (!(s > 0) || s > kMaxFrameSeconds)
            throw CommandError{"\"seconds\" must be above 0 and at most 10"};
        frameSeconds_ = static_cast<float>(s);
        return ok();
    }
    if (what == "seconds") {
        double t = number(c, "t");
        if (t < 0) throw CommandError{"\"t\" must be 0 or more"};
        // Rounds up to whole frames: 0.25 seconds at 0.1 a frame is 2.5, so three frames run.
        advanceFrames(std::ceil(t / frameSeconds_));
        return ok();
    }
    if (what == "until") {
        std::string panel = text(c, "panel");
        if (!isPanel(panel)) throw CommandError{"no panel named \"" + panel + "\""};
        double limit = c.contains("max_seconds") ? number(c, "max_seconds") : 600.0;
        if (limit < 0) throw CommandError{"\"max_seconds\" must be 0 or more"};
        // Applies to the default limit as well: with frames of 0.00001 seconds, 600 seconds would
        // be 60 million frames, so the command is refused.
        if (limit / frameSeconds_ > kMaxFramesPerCommand)
            throw CommandError{"\"max_seconds\" is more frames than one command may run"};
        long frames = 0;
        const auto maxFrames = static_cast<long>(std::ceil(limit / frameSeconds_));
        // Tested before each frame, so a panel already shown costs no frames, and a limit of 0
        // only looks. After a timeout the frames already run stay run.
        while (!shown(*session_, panel)) {
            if (frames >= maxFrames) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%g", limit);
                throw CommandError{"panel \"" + panel + "\" not shown after " + buf + " seconds"};
            }
            session_->advance(frameSeconds_);
            ++frames;
        }
        // The time actually run, in whole frames, not the limit: 60 frames of 1/60 second give
        // 1.0.
        return {{"ok", true},
                {"seconds", f32(static_cast<float>(static_cast<double>(frames) * frameSeconds_))}};
    }
    if (what == "press" || what == "move") {
        float p[3];
        ck::Vec2 px;
        // "at" wins when both are given. A world point is projected with the camera as it stands
        // now, so the same point can land on another pixel later.
        if (c.contains("at")) {
            if (!point(c["at"], 2, p)) throw CommandError{"\"at\" must be [x, y] in pixels"};
            px = {p[0], p[1]};
        } else if (c.contains("world")) {
            if (!point(c["world"], 3, p)) throw CommandError{"\"world\" must be [x, y, z]"};
            auto projected = session_->worldToScreen({p[0], p[1], p[2]});
            if (!projected) throw CommandError{"the world point is not in front of the camera"};
            px = *projected;
        } else {
            throw CommandError{"\"" + what + "\" needs \"at\": [x, y] or \"world\": [x, y, z]"};
        }
        if (what == "press")
            session_->pointerDown(px);
        else
            session_->pointerMove(px);
        return ok();
    }
    if (what == "release") {
        session_->pointerUp();
        return ok();
    }
    if (what == "cancel") {
        session_->pointerCancel();
        return ok();
    }
    if (what == "tap") {
        // The session answers with the reason a tap failed, or an empty string when it worked.
        std::string why = session_->tap(text(c, "button"));
        if (!why.empty()) throw CommandError{why};
        return ok();
    }
    if (what == "state") return state(c);
    if (what == "start") return start(c);
    if (what == "screen") {
        ck::Vec2 size;
        if (!screenSize(member(c, "size"), size))
            throw CommandError{"\"size\" must be [w, h], both whole numbers from 64 to 16384"};
        session_->setScreenSize(size);
        return ok();
    }
    if (what == "prefs") {
        json prefs = json::object();
        for (auto& [k, v] : session_->store().list()) prefs[k] = v;
        return {{"prefs", std::move(prefs)}};
    }
    if (what == "quit") {
        // Only raises a flag: the reply is still written, and the caller's loop then stops
        // reading.
        quit_ = true;
        return ok();
    }
    throw CommandError{"unknown command \"" + what + "\""};
}

}  // namespace app

namespace app {

json ScriptRunner::start(const json& c) {
    // Every member is optional, and all are checked before restart_ is called, so a bad one leaves
    // the current game running.
    SessionStart start;
    if (c.contains("seed")) {
        const json& seed = c["seed"];
        if (!seed.is_number_integer() || seed.get<long long>() < 0 ||
            seed.get<long long>() > 0xffffffffll)
            throw CommandError{"\"seed\" must be a whole number from 0 to 4294967295"};
        start.seed = static_cast<std::uint32_t>(seed.get<long long>());
    }
    if (c.contains("screen") && !screenSize(c["screen"], start.screen))
        throw CommandError{"\"screen\" must be [w, h], both whole numbers from 64 to 16384"};
    if (c.contains("records")) {
        const json& records = c["records"];
        if (!records.is_object()) throw CommandError{"\"records\" must be an object"};
        for (auto it = records.begin(); it != records.end(); ++it) {
            if (!it->is_string())
                throw CommandError{"record \"" + it.key() + "\" must be a string"};
            start.records.emplace_back(it.key(), it->get<std::string>());
        }
    }
    if (c.contains("ads")) {
        if (!c["ads"].is_boolean()) throw CommandError{"\"ads\" must be true or false"};
        start.ads = c["ads"].get<bool>();
    }
    if (c.contains("window")) {
        if (!c["window"].is_boolean()) throw CommandError{"\"window\" must be true or false"};
        start.window = c["window"].get<bool>();
    }
    if (c.contains("values")) {
        try {
            start.values = readValues(c["values"]);
        } catch (const ValuesError& e) {
            throw CommandError{"\"values\": " + e.message};
        }
    }
    if (c.contains("gentle")) {
        try {
            start.gentle = readRules(c["gentle"]);
        } catch (const ValuesError& e) {
            throw CommandError{"\"gentle\": " + e.message};
        }
    }
    // Calling an empty std::function would throw std::bad_function_call, which handle does not
    // catch.
    if (!restart_) throw CommandError{"this run cannot start a new game"};
    // If restart_ throws, the lines below are skipped: the runner keeps its old session and frame
    // length, and verify goes on refusing other recorded lines. On success a `dt` given before the
    // start no longer applies.
    session_ = &restart_(start);
    frameSeconds_ = kDefaultFrameSeconds;
    started_ = true;
    return ok();
}

json ScriptRunner::state(const json& c) {
    // Taking the state uses up the pending log lines, so it is built once and serves both the
    // comparison and the reply.
    json st = gameState(*session_);
    if (recorder_) recorder_->stateTaken();
    auto expect = c.find("expect");
    if (expect == c.end()) return st;
    if (recording_) endReached_ = true;
    std::string difference = firstDifference(*expect, st);
    if (difference.empty()) return st;
    std::string why = "line " + std::to_string(line_) +
                      ": the replayed state differs from the recorded one " + difference;
    // Not limited to recordings: a handwritten `state` with an "expect" that does not match also
    // marks the run as diverged.
    diverge(why);
    return {{"error", why}, {"line", line_}, {"state", std::move(st)}};
}

}  // namespace app

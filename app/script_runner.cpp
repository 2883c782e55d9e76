// The scripting protocol's commands: frames, dt, seconds, until, press, move, release, tap, state,
// prefs and quit.
#include "app/script_runner.h"

#include <cmath>
#include <string>

#include "app/game_state.h"
#include "app/json_number.h"
#include "app/scene_names.h"
#include "game/scene/game_session.h"
#include "platform/storage/key_value_store.h"

using nlohmann::json;

namespace app {

namespace {

// A command that cannot be run; its message becomes the error reply.
struct CommandError {
    std::string message;
};

// The result refers into `command`, so it is good only while that object lives and is not changed.
// The message reads "do" as a string, which holds because run() checks its type before any command
// looks up a member.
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
    // `out` is filled while the elements are checked, so after a false it may hold some of them;
    // use it only after a true. `n` must not exceed the three places in `out`.
    if (!v.is_array() || v.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return false;
        double d = v[i].get<double>();
        // 1e30 is well below the largest float, about 3.4e38, so the narrowing below cannot yield
        // an infinity.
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

}  // namespace

json ScriptRunner::handle(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The parser would skip a byte-order mark; a line is one JSON object and nothing else.
    if (line.starts_with("\xEF\xBB\xBF"))
        return {{"error", "a line must not start with a byte-order mark"}};
    json command = json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (command.is_discarded()) return {{"error", "not a JSON line"}};
    if (!command.is_object()) return {{"error", "a command is a JSON object"}};
    try {
        return run(command);
    } catch (const CommandError& e) {
        return {{"error", e.message}};
    }
}

void ScriptRunner::advanceFrames(double frames) {
    if (!(frames >= 0) || frames > kMaxFramesPerCommand)
        throw CommandError{"at most " + std::to_string(static_cast<long>(kMaxFramesPerCommand)) +
                           " frames per command"};
    const auto n = static_cast<long>(frames);
    for (long i = 0; i < n; ++i) session_.advance(frameSeconds_);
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
        advanceFrames(std::ceil(t / frameSeconds_));
        return ok();
    }
    if (what == "until") {
        std::string panel = text(c, "panel");
        if (!isPanel(panel)) throw CommandError{"no panel named \"" + panel + "\""};
        double limit = c.contains("max_seconds") ? number(c, "max_seconds") : 600.0;
        if (limit < 0) throw CommandError{"\"max_seconds\" must be 0 or more"};
        if (limit / frameSeconds_ > kMaxFramesPerCommand)
            throw CommandError{"\"max_seconds\" is more frames than one command may run"};
        long frames = 0;
        const auto maxFrames = static_cast<long>(std::ceil(limit / frameSeconds_));
        while (!shown(session_, panel)) {
            if (frames >= maxFrames) {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%g", limit);
                throw CommandError{"panel \"" + panel + "\" not shown after " + buf + " seconds"};
            }
            session_.advance(frameSeconds_);
            ++frames;
        }
        return {{"ok", true},
                {"seconds", f32(static_cast<float>(static_cast<double>(frames) * frameSeconds_))}};
    }
    if (what == "press" || what == "move") {
        float p[3];
        ck::Vec2 px;
        if (c.contains("at")) {
            if (!point(c["at"], 2, p)) throw CommandError{"\"at\" must be [x, y] in pixels"};
            px = {p[0], p[1]};
        } else if (c.contains("world")) {
            if (!point(c["world"], 3, p)) throw CommandError{"\"world\" must be [x, y, z]"};
            auto projected = session_.worldToScreen({p[0], p[1], p[2]});
            if (!projected) throw CommandError{"the world point is not in front of the camera"};
            px = *projected;
        } else {
            throw CommandError{"\"" + what + "\" needs \"at\": [x, y] or \"world\": [x, y, z]"};
        }
        if (what == "press")
            session_.pointerDown(px);
        else
            session_.pointerMove(px);
        return ok();
    }
    if (what == "release") {
        session_.pointerUp();
        return ok();
    }
    if (what == "tap") {
        std::string why = session_.tap(text(c, "button"));
        if (!why.empty()) throw CommandError{why};
        return ok();
    }
    if (what == "state") return gameState(session_);
    if (what == "prefs") {
        json prefs = json::object();
        for (auto& [k, v] : session_.store().list()) prefs[k] = v;
        return {{"prefs", std::move(prefs)}};
    }
    if (what == "quit") {
        quit_ = true;
        return ok();
    }
    throw CommandError{"unknown command \"" + what + "\""};
}

}  // namespace app

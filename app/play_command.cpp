#include "app/play_command.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

#include "app/autoplay_command.h"
#include "app/data_dir_lock.h"
#include "app/record/recording.h"
#include "app/record/session_recorder.h"
#include "app/saving_exit.h"
#include "app/script/line_limits.h"
#include "app/script/script_runner.h"
#include "app/script_command.h"
#include "game/scene/game_session.h"
#include "platform/device/log.h"
#include "platform/ui/ui_input.h"

#ifdef CK_HAVE_WINDOW
#include "platform/render/gl/gl_renderer.h"
#include "platform/window/sdl/window.h"
#include "platform/window/sdl/window_sound.h"
#endif

namespace app {

namespace {

constexpr int kHeadlessLevels = 3;

#ifdef CK_HAVE_WINDOW
constexpr bool kWindowBuilt = true;
#else
constexpr bool kWindowBuilt = false;
#endif

int headless(const Startup& windowed, const std::string& why) {
    std::fprintf(stderr, "chromakeep: %s: the built-in player plays %d levels instead\n",
                 why.c_str(), kHeadlessLevels);
    AutoplayOptions levels;
    levels.levels = kHeadlessLevels;
    return runAutoplay(levels, headlessStartup(windowed));
}

// A script read line by line. Its first lines may have been read ahead (to find a recording's
// screen before the window opens); they are handed out again before the rest, as a pipe or a
// FIFO cannot be wound back to its start.
struct ScriptLines {
    std::ifstream file;
    std::deque<std::string> readAhead;

    bool isOpen() const { return file.is_open(); }
    bool next(std::string& line) {
        if (!readAhead.empty()) {
            line = std::move(readAhead.front());
            readAhead.pop_front();
            return true;
        }
        return readScriptLine(file, line);
    }
};

// The screen a recording's first frame runs on (its start line, or a screen line before the first
// frames), so a replay can be watched in a window of that size: the window's size is the game's
// screen, and a press lands where it was recorded only on the same screen. The lines it reads
// stay in the script's read-ahead, to be run first.
// Only the windowed play reads it; the program without a window compiles it all the same.
[[maybe_unused]] std::optional<ck::Vec2> recordedScreen(ScriptLines& script) {
    if (!script.isOpen()) return std::nullopt;
    std::optional<ck::Vec2> found;
    std::string text;
    for (int n = 0; n < 8 && readScriptLine(script.file, text); ++n) {
        script.readAhead.push_back(text);
        if (!lineBeyondLimits(text).empty()) break;
        nlohmann::json line = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        if (!line.is_object()) break;
        const nlohmann::json what = line["do"];
        if (n == 0 && what != "start") break;
        if (what == "frames") break;
        const nlohmann::json& size = what == "start" ? line["screen"] : line["size"];
        if (!size.is_array() || size.size() != 2 || !size[0].is_number_integer() ||
            !size[1].is_number_integer())
            continue;
        if (auto screen = parseScreen(std::to_string(size[0].get<long long>()) + "x" +
                                      std::to_string(size[1].get<long long>())))
            found = ck::Vec2{static_cast<float>(screen->width), static_cast<float>(screen->height)};
    }
    return found;
}

bool haveDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

}  // namespace

int runPlay(const PlayOptions& p, const CommonOptions& common) {
    // Every option is checked here, display or none, before anything is said or made. A game in a
    // window keeps the player's settings in the default data directory; the built-in player that
    // plays instead keeps nothing unless --data-dir is given.
    const bool window = kWindowBuilt && haveDisplay();
    StartupRules rules;
    rules.withoutDataDir = window ? WithoutDataDir::UseTheDefault : WithoutDataDir::KeepNothing;
    const Startup startup = checkStartup(common, rules);
    if (!haveDisplay()) {
        if (!p.screenshot.empty() || !p.script.empty() || !p.record.empty())
            throw UsageError{
                "--screenshot, --script and --record need a display, and there is none"};
        return headless(startup, "no display here (DISPLAY and WAYLAND_DISPLAY are unset)");
    }
    return runWindowedPlay(p, startup);
}

#ifdef CK_HAVE_WINDOW

int runWindowedPlay(const PlayOptions& p, const Startup& startup) {
    // Before the window starts its threads, so that they leave the stops to the watcher.
    std::optional<StopSignals> stops(std::in_place, "play");
    ScriptLines script;
    if (!p.script.empty()) {
        std::error_code ec;
        if (std::filesystem::is_directory(p.script, ec))
            throw UsageError{"cannot read script " + p.script + ": it is a directory"};
        script.file.open(p.script);
        if (!script.file)
            throw UsageError{"cannot read script " + p.script + ": " + std::strerror(errno)};
    }
    const bool capture = !p.screenshot.empty();
    const int frames = p.frames > 0 ? p.frames : (capture ? 60 : 0);
    SessionOptions options = sessionOptions(startup, /*echoLog=*/true);
    // A game in a window is a game of its own each time, unless a seed is asked for.
    if (!startup.seedGiven) options.seed = std::random_device{}();

    std::string error;
    ck::WindowOptions look;
    // A portrait window at half the phone screen the canvas is laid out for, unless --screen
    // names its size; a screenshot run draws offscreen at the virtual screen's size.
    const bool sized = capture || startup.screenGiven;
    look.width = sized ? static_cast<int>(options.screen.x) : 540;
    look.height = sized ? static_cast<int>(options.screen.y) : 960;
    look.hidden = capture;
    if (std::optional<ck::Vec2> recorded = recordedScreen(script)) {
        look.width = static_cast<int>(recorded->x);
        look.height = static_cast<int>(recorded->y);
    }
    // Declared before the session, so the session (with its sound device) goes first.
    std::unique_ptr<ck::Window> window = ck::Window::open(look, error);
    const bool mustWindow = capture || script.isOpen() || !p.record.empty();
    if (!window) {
        if (mustWindow) throw UsageError{"cannot open a window (" + error + ")"};
        stops.reset();  // the headless player watches the stops itself
        return headless(startup, "cannot open a window (" + error + ")");
    }
    std::unique_ptr<ck::GlRenderer> renderer = ck::GlRenderer::create({}, error);
    if (!renderer) {
        if (mustWindow) throw UsageError{"cannot draw in the window (" + error + ")"};
        window.reset();
        stops.reset();
        return headless(startup, "cannot draw in the window (" + error + ")");
    }
    ck::WindowSound sound = ck::openWindowSound();
    options.mixer = sound.mixer;
    options.window = true;
    // The game is laid out for the window it is in from its first frame, so a recording's start
    // line names the size the session really had.
    options.screen = window->drawableSize();
    // Made here, after the headless fallbacks above, which take the lock themselves: the data
    // directory and its lock, then the recording, then the session.
    const DataDirLock lock = lockDataDir(startup);
    std::unique_ptr<SessionRecorder> recorder;
    if (!p.record.empty()) recorder = std::make_unique<SessionRecorder>(p.record);
    auto session = std::make_unique<GameSession>(options);
    // On every way out, a failed screenshot's among them, the recording lets go of the session
    // before the session goes.
    const RecorderRelease release{recorder.get()};
    requirePersistentStore(*session, startup);
    if (recorder) recorder->attach(*session);
    StopWatch saving(*stops, session->store());
    auto setUp = [&](GameSession& s) {
        s.log().setEchoLevel(ck::LogLevel::Warning);
        // The game's log holds only what the game wrote when it is recorded, so that its replay,
        // without this window's sound device, reports the same lines.
        if (!sound.problem.empty()) {
            if (recorder)
                std::fprintf(stderr, "chromakeep: %s\n", sound.problem.c_str());
            else
                s.log().info(sound.problem);
        }
        s.setScreenSize(window->drawableSize());
    };
    setUp(*session);

    // The session routes each press to the UI first, as a player's finger is.
    window->onPointerDown = [&session](ck::Vec2 px) { session->pointerDown(px); };
    window->onPointerMove = [&session](ck::Vec2 px) { session->pointerMove(px); };
    window->onPointerUp = [&session](ck::Vec2) { session->pointerUp(); };
    window->onPointerCancel = [&session] { session->pointerCancel(); };
    // Escape is the pause control while a level runs, and resumes a paused game; on the settings
    // screen it goes back from it first.
    window->onEscape = [&session] {
        if (session->tap("SettingsBack").empty()) return;
        if (session->tap("Pause").empty()) return;
        session->tap("Resume");
    };

    // The recording ends with the state the session ended in, however the window was left.
    auto done = [&] {
        if (recorder) recorder->finish();
        return finishSaving(session->store(), "play", 0);
    };
    auto frame = [&](float seconds) {
        session->advance(seconds);
        renderer->render(session->scene(), window->drawableSize());
        window->present();
    };
    if (!window->pumpEvents(session->scene())) return done();
    frame(1.0f / 60.0f);
    if (script.isOpen()) {
        // A recording's start line begins a game of its own; the window was opened at its
        // screen size, so the recorded presses land where they did.
        ScriptRunner runner(*session, [&](const SessionStart& start) -> GameSession& {
            // The started game keeps nothing; what the first one saved is flushed with it.
            finishSaving(session->store(), "play", 0);
            saving.release();
            GameSession& next = replaceSession(
                session, startedSessionOptions(start, options, startup.adKey), recorder.get());
            // Nothing of this window goes into the started game's log: it replays a game that
            // had none of it.
            next.log().setEchoLevel(ck::LogLevel::Warning);
            return next;
        });
        runner.setRecorder(recorder.get());
        std::string line;
        while (!runner.quitRequested() && script.next(line)) {
            stops->holdIfStopping();
            writeLine(runner.handle(line));
            if (!window->pumpEvents(session->scene())) return done();
            renderer->render(session->scene(), window->drawableSize());
            window->present();
        }
        reportDivergence(runner);
    }
    // A fixed frame length when the run is counted in frames, so it comes out the same each time.
    for (int n = 0; frames == 0 || n < frames; ++n) {
        stops->holdIfStopping();
        if (!window->pumpEvents(session->scene())) break;
        frame(frames > 0 ? 1.0f / 60.0f : window->frameSeconds());
    }
    if (capture && !renderer->writeScreenshotPng(p.screenshot, error))
        throw UsageError{"cannot write screenshot " + p.screenshot + ": " + error};
    return done();
}

#else

// This build has no window code; the windowed path is added by it (CK_HAVE_WINDOW).
int runWindowedPlay(const PlayOptions& p, const Startup& startup) {
    if (!p.screenshot.empty() || !p.script.empty())
        throw UsageError{"this build has no window, so --screenshot and --script cannot run"};
    return headless(startup, "this build has no window");
}

#endif

}  // namespace app

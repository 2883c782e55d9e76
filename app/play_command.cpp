#include "app/play_command.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/autoplay_command.h"
#include "app/data_dir_lock.h"
#include "app/record/recording.h"
#include "app/script_command.h"
#include "app/script/script_runner.h"
#include "app/record/session_recorder.h"
#include "app/script/line_limits.h"
#include "app/values/values_document.h"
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

int headless(const CommonOptions& common, const std::string& why) {
    std::fprintf(stderr, "chromakeep: %s: the built-in player plays %d levels instead\n",
                 why.c_str(), kHeadlessLevels);
    return runAutoplay(AutoplayOptions{kHeadlessLevels, {}, {}, "cheapest"}, common);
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
std::optional<ck::Vec2> recordedScreen(ScriptLines& script) {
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

void addPlayCommand(CLI::App& play, PlayOptions& p, CommonOptions& common) {
    play.add_option("--screenshot", p.screenshot,
                    "draw offscreen at the --screen size, write the last frame to this PNG file "
                    "and close (after --frames frames, 60 if not given)");
    play.add_option("--frames", p.frames, "close the window after this many frames of 1/60 s")
        ->check(CLI::Range(1, 100000000));
    play.add_option("--script", p.script,
                    "run this JSON-lines scenario in the window first (replies on stdout, as "
                    "chromakeep script); a file written by --record replays that session to watch");
    play.add_option("--record", p.record,
                    "write the session, until the window closes, to this file as a recording "
                    "that `chromakeep script` replays headless to the same end state");
    addCommonOptions(play, common,
                     {defaultDataDirText() +
                          "; the headless fallback keeps nothing unless --data-dir is given",
                      "a new one each run; the headless fallback uses 1"});
    addValuesOption(play, common.valuesFile);
}

int runPlay(const PlayOptions& p, const CommonOptions& common) {
    screenOf(common);  // a bad --screen is refused here or not at all, display or none
    // A bad values file is said before anything else is.
    if (!common.valuesFile.empty()) loadValuesFile(common.valuesFile);
    if (!haveDisplay()) {
        if (!p.screenshot.empty() || !p.script.empty() || !p.record.empty())
            throw UsageError{
                "--screenshot, --script and --record need a display, and there is none"};
        return headless(common, "no display here (DISPLAY and WAYLAND_DISPLAY are unset)");
    }
    return runWindowedPlay(p, common);
}

#ifdef CK_HAVE_WINDOW

int runWindowedPlay(const PlayOptions& p, const CommonOptions& commonIn) {
    CommonOptions common = commonIn;
    // A game in a window is a game of its own each time, unless a seed is asked for.
    if (!common.seedGiven) common.seed = std::random_device{}();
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
    // Checked before anything is played, so a typo does not cost a whole run, and before the
    // recording is made.
    SessionOptions options = sessionOptions(common, /*echoLog=*/true);
    std::unique_ptr<SessionRecorder> recorder;
    if (!p.record.empty()) recorder = std::make_unique<SessionRecorder>(p.record);

    std::string error;
    ck::WindowOptions look;
    // A portrait window at half the phone screen the canvas is laid out for, unless --screen
    // names its size; a screenshot run draws offscreen at the virtual screen's size.
    const bool sized = capture || common.screenGiven;
    look.width = sized ? static_cast<int>(options.screen.x) : 540;
    look.height = sized ? static_cast<int>(options.screen.y) : 960;
    look.hidden = capture;
    if (std::optional<ck::Vec2> recorded = recordedScreen(script)) {
        look.width = static_cast<int>(recorded->x);
        look.height = static_cast<int>(recorded->y);
    }
    // Declared before the session, so the session (with its sound device) goes first.
    std::unique_ptr<ck::Window> window = ck::Window::open(look, error);
    const bool mustWindow = capture || script.isOpen() || recorder;
    if (!window) {
        if (mustWindow) throw UsageError{"cannot open a window (" + error + ")"};
        return headless(commonIn, "cannot open a window (" + error + ")");
    }
    std::unique_ptr<ck::GlRenderer> renderer = ck::GlRenderer::create({}, error);
    if (!renderer) {
        if (mustWindow) throw UsageError{"cannot draw in the window (" + error + ")"};
        window.reset();
        return headless(commonIn, "cannot draw in the window (" + error + ")");
    }
    ck::WindowSound sound = ck::openWindowSound();
    options.mixer = sound.mixer;
    options.window = true;
    // The game is laid out for the window it is in from its first frame, so a recording's start
    // line names the size the session really had.
    options.screen = window->drawableSize();
    // Taken here, after the headless fallbacks above, which take it themselves.
    const DataDirLock lock = lockDataDir(common);
    auto session = std::make_unique<GameSession>(options);
    requirePersistentStore(*session, common);
    if (recorder) recorder->attach(*session);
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
        return 0;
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
            GameSession& next = replaceSession(
                session, startedSessionOptions(start, options, common), recorder.get());
            // Nothing of this window goes into the started game's log: it replays a game that
            // had none of it.
            next.log().setEchoLevel(ck::LogLevel::Warning);
            return next;
        });
        runner.setRecorder(recorder.get());
        std::string line;
        while (!runner.quitRequested() && script.next(line)) {
            writeLine(runner.handle(line));
            if (!window->pumpEvents(session->scene())) return done();
            renderer->render(session->scene(), window->drawableSize());
            window->present();
        }
        reportDivergence(runner);
    }
    // A fixed frame length when the run is counted in frames, so it comes out the same each time.
    for (int n = 0; frames == 0 || n < frames; ++n) {
        if (!window->pumpEvents(session->scene())) break;
        frame(frames > 0 ? 1.0f / 60.0f : window->frameSeconds());
    }
    if (capture && !renderer->writeScreenshotPng(p.screenshot, error))
        throw UsageError{"cannot write screenshot " + p.screenshot + ": " + error};
    return done();
}

#else

// This build has no window code; the windowed path is added by it (CK_HAVE_WINDOW).
int runWindowedPlay(const PlayOptions& p, const CommonOptions& common) {
    if (!p.screenshot.empty() || !p.script.empty())
        throw UsageError{"this build has no window, so --screenshot and --script cannot run"};
    return headless(common, "this build has no window");
}

#endif

}  // namespace app

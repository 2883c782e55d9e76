#include "app/play_command.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "app/autoplay_command.h"
#include "app/script_command.h"
#include "app/script_runner.h"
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
    return runAutoplay(AutoplayOptions{kHeadlessLevels, {}}, common);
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
                    "chromakeep script)");
    addCommonOptions(play, common,
                     {defaultDataDir().string() +
                          "; the headless fallback keeps nothing unless --data-dir is given",
                      "a new one each run; the headless fallback uses 1"});
}

int runPlay(const PlayOptions& p, const CommonOptions& common) {
    if (!haveDisplay()) {
        if (!p.screenshot.empty() || !p.script.empty())
            throw UsageError{"--screenshot and --script need a display, and there is none"};
        return headless(common, "no display here (DISPLAY and WAYLAND_DISPLAY are unset)");
    }
    return runWindowedPlay(p, common);
}

#ifdef CK_HAVE_WINDOW

int runWindowedPlay(const PlayOptions& p, const CommonOptions& commonIn) {
    CommonOptions common = commonIn;
    // A game in a window is a game of its own each time, unless a seed is asked for.
    if (!common.seedGiven) common.seed = std::random_device{}();
    std::ifstream script;
    if (!p.script.empty()) {
        std::error_code ec;
        if (std::filesystem::is_directory(p.script, ec))
            throw UsageError{"cannot read script " + p.script + ": it is a directory"};
        script.open(p.script);
        if (!script)
            throw UsageError{"cannot read script " + p.script + ": " + std::strerror(errno)};
    }
    const bool capture = !p.screenshot.empty();
    const int frames = p.frames > 0 ? p.frames : (capture ? 60 : 0);
    // Checked before anything is played, so a typo does not cost a whole run.
    SessionOptions options = sessionOptions(common, /*echoLog=*/true);

    std::string error;
    ck::WindowOptions look;
    // A portrait window at half the phone screen the canvas is laid out for; a screenshot run
    // draws offscreen at the virtual screen's size.
    look.width = capture ? static_cast<int>(options.screen.x) : 540;
    look.height = capture ? static_cast<int>(options.screen.y) : 960;
    look.hidden = capture;
    // Declared before the session, so the session (with its sound device) goes first.
    std::unique_ptr<ck::Window> window = ck::Window::open(look, error);
    if (!window) {
        if (capture || script.is_open()) throw UsageError{"cannot open a window (" + error + ")"};
        return headless(commonIn, "cannot open a window (" + error + ")");
    }
    std::unique_ptr<ck::GlRenderer> renderer = ck::GlRenderer::create({}, error);
    if (!renderer) {
        if (capture || script.is_open())
            throw UsageError{"cannot draw in the window (" + error + ")"};
        window.reset();
        return headless(commonIn, "cannot draw in the window (" + error + ")");
    }
    ck::WindowSound sound = ck::openWindowSound();
    options.mixer = sound.mixer;
    options.window = true;
    GameSession session(options);
    requirePersistentStore(session, common);
    session.log().setEchoLevel(ck::LogLevel::Warning);
    if (!sound.problem.empty()) session.log().info(sound.problem);
    session.setScreenSize(window->drawableSize());

    // The session routes each press to the UI first, as a player's finger is.
    window->onPointerDown = [&session](ck::Vec2 px) { session.pointerDown(px); };
    window->onPointerMove = [&session](ck::Vec2 px) { session.pointerMove(px); };
    window->onPointerUp = [&session](ck::Vec2) { session.pointerUp(); };
    // Escape is the pause control while a level runs, and resumes a paused game; on the settings
    // screen it goes back from it first.
    window->onEscape = [&session] {
        if (session.tap("SettingsBack").empty()) return;
        if (session.tap("Pause").empty()) return;
        session.tap("Resume");
    };

    auto frame = [&](float seconds) {
        session.advance(seconds);
        renderer->render(session.scene(), window->drawableSize());
        window->present();
    };
    if (!window->pumpEvents(session.scene())) return 0;
    frame(1.0f / 60.0f);
    if (script.is_open()) {
        ScriptRunner runner(session);
        std::string line;
        while (!runner.quitRequested() && std::getline(script, line)) {
            writeLine(runner.handle(line));
            if (!window->pumpEvents(session.scene())) return 0;
            renderer->render(session.scene(), window->drawableSize());
            window->present();
        }
    }
    // A fixed frame length when the run is counted in frames, so it comes out the same each time.
    for (int n = 0; frames == 0 || n < frames; ++n) {
        if (!window->pumpEvents(session.scene())) break;
        frame(frames > 0 ? 1.0f / 60.0f : window->frameSeconds());
    }
    if (capture && !renderer->writeScreenshotPng(p.screenshot, error))
        throw UsageError{"cannot write screenshot " + p.screenshot + ": " + error};
    return 0;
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

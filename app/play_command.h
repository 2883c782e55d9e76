// chromakeep play: the game in a window; on a machine without a display, the built-in player plays
// three levels headless instead, so `make play` shows the game working anywhere.
#pragma once

#include <string>

#include "app/options.h"
#include "app/startup.h"

namespace app {

struct PlayOptions {
    std::string screenshot;  // PNG written after the last frame; empty: none
    int frames = 0;          // frames to run before closing; 0: until the window is closed
    std::string script;      // scenario run in the window before the frames; empty: none
    std::string record;      // recording of the session (session_recorder.h); empty: none
};

int runPlay(const PlayOptions& options, const CommonOptions& common);

// The windowed game. Falls back to headless autoplay when the window cannot be opened.
int runWindowedPlay(const PlayOptions& options, const Startup& startup);

}  // namespace app

// chromakeep autoplay --levels N: the built-in player plays N levels headless, as fast as the
// machine allows, printing one line per level and a summary.
#pragma once

#include <string>

#include "app/options.h"
#include "app/startup.h"

namespace app {

struct AutoplayOptions {
    int levels = 0;
    std::string report;  // CSV file; empty: none
    std::string record;  // recording of the run (session_recorder.h); empty: none
    PlayerOptions player;
};

// Plays the levels. Without --data-dir the run keeps nothing (as --in-memory), so a built-in
// player never spends a real player's coins, and the same seed gives the same run every time.
int runAutoplay(const AutoplayOptions& autoplay, const CommonOptions& common);
// The same from a checked start-up, which names the player (play's headless fallback).
int runAutoplay(const AutoplayOptions& autoplay, const Startup& startup);

}  // namespace app

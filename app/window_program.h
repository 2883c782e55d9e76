// The game in a window is a program of its own, chromakeep-window, built beside chromakeep from
// the same commands plus the window, drawing and sound backends. chromakeep itself links none of
// them, so the commands that need no window (script, autoplay, balance, values, prefs) start
// without loading those libraries; `play` hands its whole command line over.
#pragma once

namespace app {

// Replaces this process with the window program beside this executable, given the same
// arguments. Returns only when it cannot be started, having said why: the exit status then.
int runWindowProgram(char** argv);

}  // namespace app

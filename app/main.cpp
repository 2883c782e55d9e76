// chromakeep: the game's executable. Commands: play (default), autoplay, script, prefs, balance,
// values.
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/options.h"
#include "app/window_program.h"

// Turns the arguments into one parsed command line, runs the command it names and makes that
// command's return value the exit code. A parse that ends the run, after --help or a bad command
// line, returns before any command starts. What a command throws inside the try becomes a message
// on stderr and an exit code: 2 for a UsageError, 1 for a standard exception.
int main(int argc, char** argv) {
    const app::ParsedCommandLine parsed =
        app::parseCommandLine(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
    if (!parsed.line) return parsed.exitCode;
    const app::CommandLine& line = *parsed.line;

#ifdef CK_PLAY_IN_WINDOW_PROGRAM
    // This build has no window code: the game in a window is the window program's.
    if (line.command == app::Command::Play) return app::runWindowProgram(argv);
#endif
    try {
        switch (line.command) {
            case app::Command::Prefs:
                return app::runPrefs(line.prefs, line.common);
            case app::Command::Script:
                return app::runScript(line.script, line.common);
            case app::Command::Autoplay:
                return app::runAutoplay(line.autoplay, line.common);
            case app::Command::Balance:
                return app::runBalance(line.balance);
            case app::Command::Values:
                return app::runValues(line.values);
            case app::Command::Play:
                break;
        }
        return app::runPlay(line.play, line.common);
    } catch (const app::UsageError& e) {
        // UsageError does not derive from std::exception, so the handler below would not catch it.
        std::fprintf(stderr, "chromakeep: %s\n", e.message.c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chromakeep: %s\n", e.what());
        return 1;
    }
}

// chromakeep: the game's executable. Commands: play (default), autoplay, script, prefs, balance,
// values.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

#include "app/autoplay_command.h"
#include "app/balance_command.h"
#include "app/options.h"
#include "app/play_command.h"
#include "app/prefs_command.h"
#include "app/script_command.h"
#include "app/values_command.h"
#include "app/window_program.h"

int main(int argc, char** argv) {
    CLI::App root{
        "Chroma Keep: defend the castle against enemies of two colours.\n"
        "Hold the pointer to fire; every release flips the ammunition colour.",
        "chromakeep"};
    root.require_subcommand(0, 1);
    app::CommonOptions common;
    app::PrefsOptions prefs;
    app::ScriptOptions script;
    app::AutoplayOptions autoplay;
    app::PlayOptions playOptions;

    auto* play = root.add_subcommand(
        "play",
        "the game in a window (the default command); Escape pauses and resumes. Without a "
        "display, the built-in player plays three levels headless instead");
    app::addPlayCommand(*play, playOptions, common);
    app::addAutoplayCommand(root, autoplay, common);
    app::addScriptCommand(root, script, common);
    app::addPrefsCommand(root, prefs, common);
    app::BalanceOptions balance;
    app::addBalanceCommand(root, balance);
    app::ValuesOptions values;
    app::addValuesCommand(root, values);

    try {
        root.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return root.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return root.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "chromakeep: %s (see --help)\n", e.what());
        return 2;
    }

#ifdef CK_PLAY_IN_WINDOW_PROGRAM
    // This build has no window code: the game in a window is the window program's.
    if (root.get_subcommands().empty() || root.got_subcommand("play"))
        return app::runWindowProgram(argv);
#endif
    try {
        if (root.got_subcommand("prefs")) return app::runPrefs(prefs, common);
        if (root.got_subcommand("script")) return app::runScript(script, common);
        if (root.got_subcommand("autoplay")) return app::runAutoplay(autoplay, common);
        if (root.got_subcommand("balance")) return app::runBalance(balance);
        if (root.got_subcommand("values")) return app::runValues(values);
        return app::runPlay(playOptions, common);
    } catch (const app::UsageError& e) {
        std::fprintf(stderr, "chromakeep: %s\n", e.message.c_str());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "chromakeep: %s\n", e.what());
        return 1;
    }
}

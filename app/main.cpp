// chromakeep: the game's executable. Subcommands: play, autoplay, script, prefs.
#include <CLI/CLI.hpp>

#include <cstdio>

int main(int argc, char** argv) {
    CLI::App app{"Chroma Keep: defend the castle against enemies of two colours."};
    app.require_subcommand(0, 1);
    auto* play = app.add_subcommand("play", "the game in a window (default)");
    (void)play;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    std::puts("chromakeep: the game is not assembled yet; the engine and its tests are in place.");
    return 0;
}

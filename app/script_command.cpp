#include "app/script_command.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <istream>

#include "app/data_dir_lock.h"
#include "app/script_runner.h"
#include "game/scene/game_session.h"

namespace app {

void addScriptCommand(CLI::App& root, ScriptOptions& s, CommonOptions& common) {
    auto* cmd = root.add_subcommand(
        "script",
        "run a JSON-lines scenario headless: one command object per input line, one JSON reply "
        "line per command (commands: frames, dt, seconds, until, press, move, release, tap, "
        "state, prefs, quit)");
    cmd->add_option("file", s.file, "the scenario file, or - for standard input")->required();
    addCommonOptions(*cmd, common);
}

void writeLine(const nlohmann::json& value) {
    // Label texts and log lines are the game's; a stray invalid byte must not end the run.
    std::string line = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

int runScript(const ScriptOptions& s, const CommonOptions& common) {
    std::ifstream file;
    std::istream* in = &std::cin;
    if (s.file != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(s.file, ec))
            throw UsageError{"cannot read script " + s.file + ": it is a directory"};
        file.open(s.file);
        if (!file) throw UsageError{"cannot read script " + s.file + ": " + std::strerror(errno)};
        in = &file;
    }
    // The log reaches the script through the state object; the console stays for the replies.
    const DataDirLock lock = lockDataDir(common);
    SessionOptions options = sessionOptions(common, /*echoLog=*/false);
    options.jobThreads = kHeadlessJobThreads;
    GameSession session(options);
    requirePersistentStore(session, common);
    ScriptRunner runner(session);
    // The first frame runs before the first command, as a window shows the game before a player
    // can touch it: the components take up their notifications in their first-frame hooks, and a
    // Play tapped before that would start a level nobody listens to.
    session.advance(runner.frameSeconds());
    std::string line;
    // Line by line as it arrives: a client may wait for each reply before sending the next line.
    while (!runner.quitRequested() && std::getline(*in, line)) writeLine(runner.handle(line));
    return 0;
}

}  // namespace app

// chromakeep's command line: every command's options table, built and parsed in one place into
// one plain CommandLine that the commands run from.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/autoplay_command.h"
#include "app/balance_command.h"
#include "app/options.h"
#include "app/play_command.h"
#include "app/prefs_command.h"
#include "app/script_command.h"
#include "app/values_command.h"

namespace app {

enum class Command { Play, Autoplay, Script, Prefs, Balance, Values };

// What the command line asks for, as given: its command and that command's options (the others
// keep their defaults). Play when no command is named.
struct CommandLine {
    Command command = Command::Play;
    CommonOptions common;  // play, autoplay, script and prefs
    PlayOptions play;
    AutoplayOptions autoplay;
    ScriptOptions script;
    PrefsOptions prefs;
    BalanceOptions balance;
    ValuesOptions values;
};

// The command line of `args` (the program's name first), or the exit code of a run that ends
// here: 0 after --help printed the help on `out`, 2 after a bad command line was said on `err` in
// one line.
struct ParsedCommandLine {
    std::optional<CommandLine> line;
    int exitCode = 0;
};
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                   std::ostream& err);

}  // namespace app

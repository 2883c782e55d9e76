// chromakeep script FILE|-: runs a JSON-lines scenario headless, one JSON reply line per input
// line.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "app/options.h"

namespace app {

struct ScriptOptions {
    std::string file;    // "-" reads standard input
    std::string record;  // recording written of the run; empty: none
};

int runScript(const ScriptOptions& script, const CommonOptions& common);

// Writes one JSON value as a line on stdout and flushes it, so a client waiting for the reply to
// its last line gets it at once.
void writeLine(const nlohmann::json& value);

class ScriptRunner;
// When the run replayed a recording and did not follow it, says so on stderr (one line) and
// returns true.
bool reportDivergence(const ScriptRunner& runner);

}  // namespace app

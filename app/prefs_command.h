// chromakeep prefs: reads and edits the saved settings of a data directory.
#pragma once

#include <string>

#include "app/options.h"

namespace app {

struct PrefsOptions {
    std::string action;  // list | get | set | delete
    std::string key;
    std::string value;
};

void addPrefsCommand(CLI::App& root, PrefsOptions& prefs, CommonOptions& common);
int runPrefs(const PrefsOptions& prefs, const CommonOptions& common);

}  // namespace app

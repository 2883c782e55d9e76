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

int runPrefs(const PrefsOptions& prefs, const CommonOptions& common);

}  // namespace app

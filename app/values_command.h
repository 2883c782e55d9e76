// chromakeep values [--values FILE]: prints the scene's values as the JSON document --values
// takes, each value after its one-line reason (the game's own values, or FILE's over them).
#pragma once

#include <string>

namespace app {

struct ValuesOptions {
    std::string valuesFile;  // empty: the game's own
};

int runValues(const ValuesOptions& options);

}  // namespace app

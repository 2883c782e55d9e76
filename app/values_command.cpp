#include "app/values_command.h"

#include <CLI/CLI.hpp>

#include <cstdio>

#include "app/options.h"
#include "app/values/values_document.h"

namespace app {

void addValuesCommand(CLI::App& root, ValuesOptions& v) {
    auto* cmd = root.add_subcommand(
        "values",
        "prints the scene's values (enemy templates, the generator, the castle, the audio "
        "channels, the weapons) and the rules' numbers that shape the curve (group sizes, the "
        "interval's steps, the level's length and boss call, the pay, the upgrade tracks, the "
        "shop's prices, the result bar's gains) as the JSON document --values FILE takes on play, script, "
        "autoplay and balance, each value after a \"// name\" member with its reason and range "
        "(readers skip those). A file may name only the values it changes");
    addValuesOption(*cmd, v.valuesFile);
}

int runValues(const ValuesOptions& v) {
    const SceneValues values = v.valuesFile.empty() ? SceneValues{} : loadValuesFile(v.valuesFile);
    std::puts(valuesDocument(values, /*reasons=*/true).dump(2).c_str());
    return 0;
}

}  // namespace app

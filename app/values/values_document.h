// The scene's values (game/scene/scene_values.h) as one JSON document: groups of named values,
// each a number or a point [x, y, z]. `chromakeep values` prints it with the reason for every
// value beside it (a member "// name" before "name", which readers skip), `--values FILE` reads
// it back, and a recording carries it in its start line. A document may name only some values;
// the others keep the game's own.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "game/scene/scene_values.h"

namespace app {

// What is wrong with a document, naming the value ("walker.hp: must be a number from 0.01 to
// 1000000, not -1").
struct ValuesError {
    std::string message;
};

// The whole document of `values`, in the order of the value table; with `reasons`, each value
// follows a "// name" member holding its one-line reason.
nlohmann::ordered_json valuesDocument(const SceneValues& values, bool reasons);

// The game's own values with those `document` names put in. Throws ValuesError for a member that
// names no value, a value of the wrong type or one outside its range.
SceneValues readValues(const nlohmann::json& document);

// Reads the document in `file`, which must be a regular file of at most 1 MiB (a pipe, a device or
// a directory is refused before anything is read). Throws UsageError (one line naming the file and
// the value, its control characters escaped) when the file cannot be read, is not JSON (named by
// line and column), gives a key twice, or readValues refuses it.
SceneValues loadValuesFile(const std::filesystem::path& file);

// The groups of the rules' numbers alone (generator's curve, level, pay, tracks, unlock, shop),
// as the document writes them: a design Settings may choose.
nlohmann::ordered_json rulesDocument(const RuleValues& rules);
// The rules of a document that names only rule values on top of the game's own. Throws
// ValuesError as readValues does, and for a value that is not a rule's.
RuleValues readRules(const nlohmann::json& document);

// Whether `values` are the game's own, every one of them.
bool defaultValues(const SceneValues& values);

}  // namespace app

// Recordings: a session written down as a scenario of the scripting protocol, so that
// `chromakeep script` plays it back to the same end. Each line carries a check made from its
// number and its content, so a line changed, moved or dropped by hand is named on replay instead
// of surfacing only as a different end state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "game/scene/game_session.h"

namespace app {

// The member of a recorded line that holds its check.
inline constexpr const char* kCheckMember = "check";

// The check of line `lineNumber` (counted from 1) whose command, without its check member, is
// `command`: 16 hexadecimal digits. Not a secret or a signature, only a guard against slips.
std::string lineCheck(long lineNumber, const nlohmann::json& command);

// The one-line text of a JSON value as the app writes it (invalid bytes in game texts replaced).
std::string compactText(const nlohmann::json& value);

// Where two JSON values first differ, as "at /coins: recorded 120, replayed 100"; empty when the
// same.
std::string firstDifference(const nlohmann::json& recorded, const nlohmann::json& replayed);

// What a `start` command asks for: a new game in memory from these saved settings and seed.
struct SessionStart {
    std::uint32_t seed = 1;
    ck::Vec2 screen{1080, 1920};
    std::vector<std::pair<std::string, std::string>> records;
    bool ads = false;  // the recorded game had an advertising key
    // The recorded game was drawn in a window, so it showed the interstitial card; its replay
    // shows the card too, headless or not, so the recorded presses meet what they met.
    bool window = false;
    // The scene's values the recorded game was made with, and the design its Settings' Difficulty
    // "Gentle" plays (a recording from before the choice existed plays the game's own).
    SceneValues values;
    RuleValues gentle = gentleRules();
};

// The session options of a started game: in memory, nothing kept, the job threads and log echo of
// `base`. A game recorded with ads on needs a key here too (`adKey`, the run's own: --ad-key,
// --ad-key-file or CHROMAKEEP_AD_KEY); the key is never part of a recording. Throws UsageError
// when it is missing.
SessionOptions startedSessionOptions(const SessionStart& start, const SessionOptions& base,
                                     const std::optional<std::string>& adKey);

}  // namespace app

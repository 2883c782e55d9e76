// The options chromakeep's commands share, as given (startup.h checks them), and where the saved
// settings live.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace CLI {
class App;
}
namespace ck {
class Log;
}  // namespace ck

namespace app {

struct CommonOptions {
    std::string dataDir;     // empty: the default data directory (--data-dir itself is never empty)
    bool inMemory = false;   // nothing persisted
    std::uint32_t seed = 1;  // the shared random source
    bool seedGiven = false;
    std::string screen = "1080x1920";
    bool screenGiven = false;  // --screen was given (play then opens its window at that size)
    std::optional<std::string> adKey;
    std::string adKeyFile;   // empty: none
    std::string valuesFile;  // --values: the scene's values; empty: the game's own
};

// What a command does when --data-dir or --seed is not given, for its --help.
struct CommonDefaults {
    // Empty: the default data directory.
    std::string dataDir;
    std::string seed = "1";
};

// The built-in player's options (autoplay, balance).
struct PlayerOptions {
    std::string strategy = "cheapest";  // auto_player_strategy.h
    std::string skill = "perfect";      // player/skill.h
};

// Adds --data-dir, --in-memory, --seed, --screen, --ad-key and --ad-key-file to a command.
void addCommonOptions(CLI::App& cmd, CommonOptions& options, const CommonDefaults& defaults = {});

// Adds --values FILE (the scene's values document, app/values/values_document.h) to a command.
void addValuesOption(CLI::App& cmd, std::string& file);

// Adds --strategy and --skill to a command.
void addPlayerOptions(CLI::App& cmd, PlayerOptions& options);

// $XDG_DATA_HOME/chromakeep when that is an absolute path, else <home>/.local/share/chromakeep,
// the home directory taken from $HOME (when absolute) or else the password database. nullopt when
// there is no usable home directory.
std::optional<std::filesystem::path> defaultDataDir();
// The default data directory for a --help text, or a note saying there is none.
std::string defaultDataDirText();

struct ScreenSize {
    int width = 1080, height = 1920;
};
// "WxH" with both in 64..16384; nullopt otherwise.
std::optional<ScreenSize> parseScreen(const std::string& text);

// Raised for bad input that ends the run with a one-line message and exit code 2.
struct UsageError {
    std::string message;
};

// Worker threads of headless runs: the enemy job is small, and on a busy machine a thread per core
// costs more in hand-offs than it gains (measured: a third faster than one per core).
inline constexpr int kHeadlessJobThreads = 2;

// The reason in the last error line of `log` (`fallback` when there is none), without the store's
// note that it carries on in memory: for a command that stops instead.
std::string storeOpenError(const ck::Log& log, std::string fallback);

}  // namespace app

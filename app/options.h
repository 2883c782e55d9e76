// Options shared by every chromakeep command, and where the saved settings live.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game/scene/game_session.h"

namespace CLI {
class App;
}
namespace ck {
class KeyValueStore;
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
    std::string adKeyFile;  // empty: none
    std::string valuesFile;  // --values: the scene's values; empty: the game's own
};

// What a command does when --data-dir or --seed is not given, for its --help.
struct CommonDefaults {
    // Empty: the default data directory.
    std::string dataDir;
    std::string seed = "1";
};

// Adds --data-dir, --in-memory, --seed, --screen, --ad-key and --ad-key-file to a command.
void addCommonOptions(CLI::App& cmd, CommonOptions& options, const CommonDefaults& defaults = {});

// Adds --values FILE (the scene's values document, app/values/values_document.h) to a command.
void addValuesOption(CLI::App& cmd, std::string& file);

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

// The data directory the options name, as an absolute path (so that the store never reads it as
// anything but a file name), without creating it. Throws UsageError when there is no home
// directory to put the default one in.
std::filesystem::path dataDir(const CommonOptions& options);

// The data directory the options name, created if missing. Throws UsageError when it cannot be.
std::filesystem::path prepareDataDir(const CommonOptions& options);

// Worker threads of headless runs: the enemy job is small, and on a busy machine a thread per core
// costs more in hand-offs than it gains (measured: a third faster than one per core).
inline constexpr int kHeadlessJobThreads = 2;

// The screen --screen names. Throws UsageError when it is not WxH or is smaller than the game's
// layout can hold.
ck::Vec2 screenOf(const CommonOptions& options);

// Everything a game session needs from the common options: the seed, the virtual screen, the
// store file (the data directory is created here), the advertising key (--ad-key or
// --ad-key-file, else CHROMAKEEP_AD_KEY, else the build's) and the scene's values (--values).
// Throws UsageError for a bad --screen, an unreadable --ad-key-file or values file, or a data
// directory that cannot be created.
SessionOptions sessionOptions(const CommonOptions& options, bool echoLog);

// Throws UsageError when a session that was asked to keep its settings could not open its store
// file (the store then lives in memory, and the player would lose everything at exit).
void requirePersistentStore(GameSession& session, const CommonOptions& options);

// The reason in the last error line of `log` (`fallback` when there is none), without the store's
// note that it carries on in memory: for a command that stops instead.
std::string storeOpenError(const ck::Log& log, std::string fallback);

}  // namespace app

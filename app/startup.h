// A command's start-up in one pass: the options a game session needs checked, and the files they
// name read, once and in one order, before anything is created; then what the run creates, in one
// order, before its session.
//
// The order a refused run is told in, so that of two faults the earlier one here is the one said:
//   1. the command line itself (an unknown option, a number out of range, --data-dir with
//      --in-memory), by the command's options table (command_line.h);
//   2. --screen;
//   3. the advertising key's file (--ad-key-file);
//   4. the scene's values (--values), read here, once for the whole run;
//   5. the built-in player's --strategy and --skill;
//   6. the data directory: where it is (the default one needs a home directory), and that it is
//      a directory or can be made in one;
//   7. what the command reads of its own (for play, the display --screenshot, --script and
//      --record need, its script and its window). `script` reads its scenario first, as whether
//      that is a recording decides whether the run keeps anything.
// Only then is anything created, in this order: the data directory (made if missing) and its
// lock, the command's own files (an autoplay report, a recording), the session. A run refused at
// any check therefore leaves nothing behind, and one refused at its lock (another game holds the
// saved game) has written over no report or recording.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "app/options.h"
#include "app/player/auto_player_strategy.h"
#include "app/player/skill.h"
#include "game/scene/game_session.h"

namespace app {

// The built-in player a command plays with.
struct PlayerStart {
    Strategy strategy = Strategy::Cheapest;
    Skill skill;
};

// Everything a command's session starts from, checked.
struct Startup {
    std::uint32_t seed = 1;
    bool seedGiven = false;  // --seed was given (a game in a window otherwise draws its own)
    ck::Vec2 screen{1080, 1920};
    bool screenGiven = false;  // --screen was given (play then opens its window at that size)
    // The advertising key, resolved: --ad-key or --ad-key-file, else CHROMAKEEP_AD_KEY, else the
    // build's; nullopt: ads are off.
    std::optional<std::string> adKey;
    SceneValues values;  // --values over the game's own
    bool inMemory = false;
    // Absolute, so the store never reads its file name as a URI or ":memory:"; empty in memory.
    // Named here, made only by lockDataDir.
    std::filesystem::path dataDir;
    bool dataDirGiven = false;  // --data-dir named it
    std::optional<PlayerStart> player;
};

// Where a run keeps its settings when --data-dir is not given.
enum class WithoutDataDir {
    UseTheDefault,  // the default data directory (a game a person plays)
    KeepNothing,    // nothing, as with --in-memory (the built-in player, which must never spend a
                    // real player's coins)
};

struct StartupRules {
    WithoutDataDir withoutDataDir = WithoutDataDir::UseTheDefault;
    // The built-in player's options, for a command that plays with it; nullopt: none.
    std::optional<PlayerOptions> player;
};

// The checked start-up of `options`, in the order above; creates nothing. Throws UsageError for
// the first fault.
Startup checkStartup(const CommonOptions& options, const StartupRules& rules);

// The virtual screen `text` names (WxH). Throws UsageError when it is not WxH or is smaller than
// the game's layout can hold.
ck::Vec2 checkScreen(const std::string& text);

// The built-in player the options name, its skill drawn from `seed`. Throws UsageError for a
// name that is no strategy or skill.
PlayerStart checkPlayer(const PlayerOptions& options, std::uint32_t seed);

// The data directory the options name, as an absolute path, without creating it; nullopt for a
// run in memory. Throws UsageError when there is no home directory to put the default one in.
std::optional<std::filesystem::path> namedDataDir(const CommonOptions& options);

// Throws UsageError when the data directory `dir` is not a directory, nor can be made in one.
void checkDataDirCanBeMade(const std::filesystem::path& dir);

// Makes the data directory `dir` if it is missing. Throws UsageError when it cannot be.
void makeDataDir(const std::filesystem::path& dir);

// The start-up of the built-in player that plays instead of a game in a window (play without a
// display): the same options, keeping nothing unless --data-dir named a directory, with the
// default player.
Startup headlessStartup(const Startup& windowed);

// The session options of a start-up: its seed, screen, key, values and store file.
SessionOptions sessionOptions(const Startup& startup, bool echoLog);

// Throws UsageError when a session that was asked to keep its settings could not open its store
// file (the store then lives in memory, and the player would lose everything at exit).
void requirePersistentStore(GameSession& session, const Startup& startup);

}  // namespace app

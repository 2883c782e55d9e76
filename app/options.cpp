/*
 * Registers the shared options on a CLI11 command, each bound to a field of the caller's struct,
 * and holds the helpers that turn settings into usable values: the default data directory, a
 * screen size, the reason a store failed to open. Registering parses nothing; the fields are
 * written when the command is parsed, so the structs must still be alive then. The optional
 * results are empty when there is no usable value, and the caller decides what that means.
 */
#include "app/options.h"

#include <CLI/CLI.hpp>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "app/player/auto_player_strategy.h"
#include "app/player/skill.h"
#include "platform/device/log.h"

namespace app {

void addCommonOptions(CLI::App& cmd, CommonOptions& o, const CommonDefaults& defaults) {
    auto* dir = cmd.add_option(
        "--data-dir", o.dataDir,
        "where the saved settings live, a plain path (default: " +
            (defaults.dataDir.empty() ? defaultDataDirText() : defaults.dataDir) + ")");
    // An empty value would quietly mean the default directory, which is not what was named.
    dir->check(CLI::Validator(
        [](std::string& value) {
            // CLI11 takes an empty string from a validator as acceptance and any other text as the
            // error to report.
            return value.empty() ? std::string("an empty path names no directory") : std::string();
        },
        "DIR"));
    auto* memory = cmd.add_flag("--in-memory", o.inMemory, "keep nothing after the run");
    // Giving both options makes the parse fail, so neither silently wins over the other.
    dir->excludes(memory);
    cmd.add_option_function<std::uint32_t>(
        "--seed",
        [&o](std::uint32_t s) {
            o.seed = s;
            // The flag tells an explicit --seed 1 from the default, which is also 1.
            o.seedGiven = true;
        },
        "seed of the shared random source (default: " + defaults.seed + ")");
    cmd.add_option_function<std::string>(
        "--screen",
        [&o](const std::string& s) {
            o.screen = s;
            o.screenGiven = true;
        },
        "virtual screen of headless runs, and the window's size in play, WxH (default 1080x1920; "
        "a window opens at 540x960)");
    auto* key = cmd.add_option_function<std::string>(
        "--ad-key", [&o](const std::string& k) { o.adKey = k; },
        "advertising application key (else $CHROMAKEEP_AD_KEY; without one, ads are off). "
        "Other users of this machine can read it in the process list: prefer --ad-key-file or "
        "$CHROMAKEEP_AD_KEY");
    auto* keyFile = cmd.add_option("--ad-key-file", o.adKeyFile,
                                   "read the advertising application key from this file (its "
                                   "first line)");
    keyFile->check(CLI::Validator(
        [](std::string& value) {
            return value.empty() ? std::string("an empty path names no file") : std::string();
        },
        "FILE"));
    key->excludes(keyFile);
}

void addValuesOption(CLI::App& cmd, std::string& file) {
    cmd.add_option("--values", file,
                   "start the game with the scene's values in this JSON file (`chromakeep values` "
                   "prints the game's own, each with its reason; a file may name only some)")
        ->check(CLI::Validator(
            [](std::string& value) {
                return value.empty() ? std::string("an empty path names no file") : std::string();
            },
            "FILE"));
}

void addPlayerOptions(CLI::App& cmd, PlayerOptions& p) {
    // The strategy names are spelled out here, while the skills come from skillNames(); a new
    // strategy must be added to this list or the parse refuses it.
    cmd.add_option("--strategy", p.strategy, kStrategyHelp)
        ->check(CLI::IsMember({"cheapest", "value", "thrifty"}));
    cmd.add_option("--skill", p.skill, kSkillHelp)->check(CLI::IsMember(skillNames()));
}

namespace {

// An absolute path from the environment, or nullopt: a relative one would depend on wherever the
// game happens to be started, which is why the base directory convention says to ignore it.
std::optional<std::filesystem::path> absoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset.
    if (!value || !*value) return std::nullopt;
    std::filesystem::path p(value);
    if (!p.is_absolute()) return std::nullopt;
    return p;
}

std::optional<std::filesystem::path> homeDirectory() {
    if (auto home = absoluteFromEnvironment("HOME")) return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it has no figure to suggest, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry still returns 0 but leaves `found` null, so both are tested. The
    // entry's strings live in `buffer`, so the directory is copied into a path before returning.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::nullopt;
    if (!found->pw_dir || found->pw_dir[0] != '/') return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> defaultDataDir() {
    if (auto xdg = absoluteFromEnvironment("XDG_DATA_HOME")) return *xdg / "chromakeep";
    if (auto home = homeDirectory()) return *home / ".local" / "share" / "chromakeep";
    return std::nullopt;
}

std::string defaultDataDirText() {
    auto dir = defaultDataDir();
    return dir ? dir->string() : std::string("none here, as there is no home directory");
}

// Splits at the first 'x': "1080x1920" gives 1080 and 1920, while "64x64x64" leaves "64x64" as the
// height and is refused for its 'x'.
std::optional<ScreenSize> parseScreen(const std::string& text) {
    auto x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto number = [](const std::string& s) -> std::optional<int> {
        // At most five digits keeps the value to 99999, so the sum below cannot overflow an int.
        // Signs and spaces fail the digit test.
        if (s.empty() || s.size() > 5) return std::nullopt;
        int v = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    auto w = number(text.substr(0, x));
    auto h = number(text.substr(x + 1));
    if (!w || !h || *w < 64 || *h < 64 || *w > 16384 || *h > 16384) return std::nullopt;
    return ScreenSize{*w, *h};
}

std::string storeOpenError(const ck::Log& log, std::string fallback) {
    std::string why = std::move(fallback);
    // Each error line replaces the one before, so the last one logged is kept.
    for (const ck::LogLine& line : log.lines())
        if (line.level == ck::LogLevel::Error) why = line.text;
    constexpr std::string_view kInMemory = "; settings are kept in memory for this run only";
    // Cuts out only this phrase; text before and after it stays.
    if (auto at = why.find(kInMemory); at != std::string::npos) why.erase(at, kInMemory.size());
    return why;
}

}  // namespace app

// The one pass of a command's start-up: the checks in their documented order (startup.h).
#include "app/startup.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>

#include "app/values/values_document.h"
#include "platform/ads/ad_key.h"
#include "platform/storage/key_value_store.h"

namespace app {

namespace {

// The key in the first line of `file`, without the line end and surrounding blanks.
std::string readAdKeyFile(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw UsageError{"cannot read --ad-key-file " + file + ": it is a directory"};
    std::ifstream in(file, std::ios::binary);
    if (!in) throw UsageError{"cannot read --ad-key-file " + file + ": " + std::strerror(errno)};
    std::string line;
    std::getline(in, line);
    const auto first = line.find_first_not_of(" \t\r");
    const auto last = line.find_last_not_of(" \t\r");
    if (first == std::string::npos) throw UsageError{"--ad-key-file " + file + " holds no key"};
    return line.substr(first, last - first + 1);
}

}  // namespace

ck::Vec2 checkScreen(const std::string& text) {
    auto screen = parseScreen(text);
    if (!screen)
        throw UsageError{"--screen wants WxH with both between 64 and 16384, not \"" + text + "\""};
    const ck::Vec2 size{static_cast<float>(screen->width), static_cast<float>(screen->height)};
    // On a smaller screen the layout is cut at its edges, and a control may be out of reach.
    if (!holdsWholeLayout(size)) {
        const std::string w = std::to_string(static_cast<int>(smallestWholeLayoutScreen().x)),
                          h = std::to_string(static_cast<int>(smallestWholeLayoutScreen().y));
        throw UsageError{"--screen " + text + " is smaller than the game's layout can hold: " +
                         "it needs at least " + w + "x" + h + " (" + h + "x" + w + " on its side)"};
    }
    return size;
}

PlayerStart checkPlayer(const PlayerOptions& o, std::uint32_t seed) {
    const std::optional<Strategy> strategy = parseStrategy(o.strategy);
    if (!strategy) throw UsageError{"no strategy named \"" + o.strategy + "\""};
    const std::optional<Skill> skill = drawSkill(o.skill, seed);
    if (!skill) throw UsageError{"no skill named \"" + o.skill + "\""};
    return {*strategy, *skill};
}

std::optional<std::filesystem::path> namedDataDir(const CommonOptions& o) {
    if (o.inMemory) return std::nullopt;
    std::filesystem::path dir;
    if (!o.dataDir.empty()) {
        dir = o.dataDir;
    } else if (auto found = defaultDataDir()) {
        dir = *found;
    } else {
        throw UsageError{
            "no home directory to keep the saved game in ($HOME is unset and the password "
            "database has none): give --data-dir DIR, or --in-memory to keep nothing"};
    }
    // Absolute, so the store's file name never starts with "file:" or reads as ":memory:".
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(dir, ec);
    if (ec) throw UsageError{"cannot use data directory " + dir.string() + ": " + ec.message()};
    return absolute;
}

void checkDataDirCanBeMade(const std::filesystem::path& dir) {
    // The nearest part of the path that exists must be a directory; whatever else can stop the
    // making (a directory that may not be written) shows when it is made, the first thing a run
    // makes.
    for (std::filesystem::path at = dir;; at = at.parent_path()) {
        std::error_code ec;
        const std::filesystem::file_status st = std::filesystem::status(at, ec);
        if (std::filesystem::exists(st)) {
            if (!std::filesystem::is_directory(st))
                throw UsageError{"cannot create data directory " + dir.string() + ": " +
                                 std::strerror(ENOTDIR)};
            return;
        }
        if (!at.has_relative_path()) return;
    }
}

void makeDataDir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir))
        throw UsageError{"cannot create data directory " + dir.string() +
                         (ec ? ": " + ec.message() : std::string(": not a directory"))};
}

Startup checkStartup(const CommonOptions& o, const StartupRules& rules) {
    Startup s;
    s.seed = o.seed;
    s.seedGiven = o.seedGiven;
    s.screen = checkScreen(o.screen);
    s.screenGiven = o.screenGiven;
    s.adKey =
        ck::resolveAdKey(o.adKeyFile.empty() ? o.adKey : std::optional(readAdKeyFile(o.adKeyFile)));
    if (!o.valuesFile.empty()) s.values = loadValuesFile(o.valuesFile);
    if (rules.player) s.player = checkPlayer(*rules.player, o.seed);
    s.dataDirGiven = !o.dataDir.empty();
    CommonOptions where = o;
    if (!s.dataDirGiven && rules.withoutDataDir == WithoutDataDir::KeepNothing)
        where.inMemory = true;
    s.inMemory = where.inMemory;
    if (std::optional<std::filesystem::path> dir = namedDataDir(where)) {
        checkDataDirCanBeMade(*dir);
        s.dataDir = *dir;
    }
    return s;
}

Startup headlessStartup(const Startup& windowed) {
    Startup s = windowed;
    if (!s.dataDirGiven) {
        s.inMemory = true;
        s.dataDir.clear();
    }
    s.player = checkPlayer(PlayerOptions{}, s.seed);
    return s;
}

SessionOptions sessionOptions(const Startup& startup, bool echoLog) {
    SessionOptions s;
    s.seed = startup.seed;
    s.screen = startup.screen;
    s.adKey = startup.adKey;
    s.inMemory = startup.inMemory;
    s.echoLog = echoLog;
    s.values = startup.values;
    if (!startup.inMemory) s.storeFile = ck::KeyValueStore::defaultFile(startup.dataDir);
    return s;
}

void requirePersistentStore(GameSession& session, const Startup& startup) {
    if (startup.inMemory || session.store().persistent()) return;
    throw UsageError{storeOpenError(
        session.log(), "cannot open the settings store " + session.options().storeFile.string())};
}

}  // namespace app

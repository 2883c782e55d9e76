#include "app/options.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <system_error>

#include "platform/ads/ad_key.h"
#include "platform/storage/key_value_store.h"

namespace app {

void addCommonOptions(CLI::App& cmd, CommonOptions& o, const CommonDefaults& defaults) {
    auto* dir = cmd.add_option(
        "--data-dir", o.dataDir,
        "where the saved settings live (default: " +
            (defaults.dataDir.empty() ? defaultDataDir().string() : defaults.dataDir) + ")");
    auto* memory = cmd.add_flag("--in-memory", o.inMemory, "keep nothing after the run");
    dir->excludes(memory);
    cmd.add_option_function<std::uint32_t>(
        "--seed",
        [&o](std::uint32_t s) {
            o.seed = s;
            o.seedGiven = true;
        },
        "seed of the shared random source (default: " + defaults.seed + ")");
    cmd.add_option("--screen", o.screen,
                   "virtual screen of headless runs, WxH (default 1080x1920)");
    cmd.add_option_function<std::string>(
        "--ad-key", [&o](const std::string& k) { o.adKey = k; },
        "advertising application key (else $CHROMAKEEP_AD_KEY; without one, ads are off)");
}

std::filesystem::path defaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "chromakeep";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "chromakeep";
    return std::filesystem::path(".chromakeep");
}

std::optional<ScreenSize> parseScreen(const std::string& text) {
    auto x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto number = [](const std::string& s) -> std::optional<int> {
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

std::filesystem::path prepareDataDir(const CommonOptions& o) {
    std::filesystem::path dir =
        o.dataDir.empty() ? defaultDataDir() : std::filesystem::path(o.dataDir);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir))
        throw UsageError{"cannot create data directory " + dir.string() +
                         (ec ? ": " + ec.message() : std::string(": not a directory"))};
    return dir;
}

std::unique_ptr<ck::KeyValueStore> openStore(const CommonOptions& o, ck::Log& log) {
    if (o.inMemory) return ck::KeyValueStore::openInMemory(log);
    return ck::KeyValueStore::openFile(ck::KeyValueStore::defaultFile(prepareDataDir(o)), log);
}

SessionOptions sessionOptions(const CommonOptions& o, bool echoLog) {
    SessionOptions s;
    s.seed = o.seed;
    auto screen = parseScreen(o.screen);
    if (!screen)
        throw UsageError{"--screen wants WxH with both between 64 and 16384, not \"" + o.screen +
                         "\""};
    s.screen = {static_cast<float>(screen->width), static_cast<float>(screen->height)};
    s.inMemory = o.inMemory;
    if (!o.inMemory) s.storeFile = ck::KeyValueStore::defaultFile(prepareDataDir(o));
    s.adKey = ck::resolveAdKey(o.adKey);
    s.echoLog = echoLog;
    return s;
}

void requirePersistentStore(GameSession& session, const CommonOptions& o) {
    if (o.inMemory || session.store().persistent()) return;
    throw UsageError{"cannot open the settings store " + session.options().storeFile.string()};
}

}  // namespace app

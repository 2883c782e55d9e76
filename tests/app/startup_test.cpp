// A command's start-up: of several faults the one said is the first in the documented order, and
// a refused start-up has made nothing; nothing is made before the lock; where a run keeps its
// settings; the key a replay of a game with ads takes is the run's own, from a file too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/data_dir_lock.h"
#include "app/options.h"
#include "app/record/recording.h"
#include "app/startup.h"
#include "platform/ads/ad_key.h"
#include "platform/storage/key_value_store.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using app::CommonOptions;
using app::Startup;
using app::StartupRules;
using app::WithoutDataDir;

// The names in `dir`, everything below it included.
std::set<std::string> everythingIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir))
        names.insert(fs::relative(e.path(), dir).string());
    return names;
}

// The message of the UsageError `check` throws; empty when it throws none.
template <class Check>
std::string refusal(Check check) {
    try {
        check();
    } catch (const app::UsageError& e) {
        return e.message;
    }
    return {};
}

// An environment variable set (or unset) for the scope of a test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class StartupTest : public ::testing::Test {
protected:
    fs::path file(const std::string& name, const std::string& text) {
        const fs::path path = tmp.path / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    ck::test::TempDir tmp{"ck-startup"};
};

TEST_F(StartupTest, OfSeveralFaultsTheFirstInTheDocumentedOrderIsSaidAndNothingIsMade) {
    const fs::path plain = file("plain", "x");
    const fs::path bad = file("bad.json", R"({"walker": {"hp": -1}})");
    const fs::path key = file("key", std::string(48, 'a') + "\n");
    const std::set<std::string> before = everythingIn(tmp.path);
    enum Fault { Screen, KeyFile, Values, Skill, DataDir, kFaults };
    // Each fault, and what is said of it when it comes first.
    const std::vector<std::string> said{
        "--screen wants WxH",
        "cannot read --ad-key-file " + (tmp.path / "no-key").string(),
        bad.string() + ": walker.hp: must be a number from 0.01 to 1000000, not -1",
        "no skill named \"nope\"",
        "cannot create data directory " + (plain / "save").string() + ": Not a directory",
    };
    // Every fault from `first` on at once: `first` is the one said.
    for (int first = Screen; first < kFaults; ++first) {
        SCOPED_TRACE(said[first]);
        CommonOptions o;
        o.screen = first <= Screen ? "wide" : "1080x1920";
        o.adKeyFile = (first <= KeyFile ? tmp.path / "no-key" : key).string();
        o.valuesFile = first <= Values ? bad.string() : "";
        o.dataDir = first <= DataDir ? (plain / "save").string() : "";
        StartupRules rules;
        rules.player = app::PlayerOptions{"cheapest", first <= Skill ? "nope" : "perfect"};
        const std::string message = refusal([&] { app::checkStartup(o, rules); });
        EXPECT_EQ(message.rfind(said[first], 0), 0u) << message;
        EXPECT_EQ(everythingIn(tmp.path), before);
    }
    // A data directory that is a plain file is refused alike.
    CommonOptions o;
    o.dataDir = plain.string();
    EXPECT_EQ(refusal([&] { app::checkStartup(o, {}); }),
              "cannot create data directory " + plain.string() + ": Not a directory");
}

TEST_F(StartupTest, TheDataDirectoryIsMadeByItsLockAndNotBefore) {
    CommonOptions o;
    o.dataDir = (tmp.path / "a" / "b").string();
    const Startup startup = app::checkStartup(o, {});
    EXPECT_TRUE(everythingIn(tmp.path).empty());
    EXPECT_EQ(app::sessionOptions(startup, false).storeFile,
              ck::KeyValueStore::defaultFile(tmp.path / "a" / "b"));
    EXPECT_TRUE(everythingIn(tmp.path).empty());
    const app::DataDirLock lock = app::lockDataDir(startup);
    EXPECT_TRUE(lock.held());
    EXPECT_TRUE(fs::is_directory(tmp.path / "a" / "b"));
    try {
        app::lockDataDir(startup);
        ADD_FAILURE() << "a second lock was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("in use by process " + std::to_string(getpid())),
                  std::string::npos)
            << e.what();
    }
}

TEST_F(StartupTest, WhereARunKeepsItsSettings) {
    const ScopedEnv xdg("XDG_DATA_HOME", tmp.path.c_str());
    const fs::path named = tmp.path / "named";
    struct Case {
        const char* what;
        WithoutDataDir without;
        std::string dataDir;
        bool inMemoryFlag;
        std::optional<fs::path> keptIn;  // nullopt: in memory
    };
    const std::vector<Case> cases{
        {"a game, no --data-dir", WithoutDataDir::UseTheDefault, "", false,
         tmp.path / "chromakeep"},
        {"a game, --data-dir", WithoutDataDir::UseTheDefault, named.string(), false, named},
        {"a game, --in-memory", WithoutDataDir::UseTheDefault, "", true, std::nullopt},
        {"the built-in player, no --data-dir", WithoutDataDir::KeepNothing, "", false,
         std::nullopt},
        {"the built-in player, --data-dir", WithoutDataDir::KeepNothing, named.string(), false,
         named},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CommonOptions o;
        o.dataDir = c.dataDir;
        o.inMemory = c.inMemoryFlag;
        StartupRules rules;
        rules.withoutDataDir = c.without;
        const Startup s = app::checkStartup(o, rules);
        EXPECT_EQ(s.inMemory, !c.keptIn);
        EXPECT_EQ(s.dataDir, c.keptIn.value_or(fs::path()));
        // The built-in player that plays instead of a window keeps only a named directory.
        const Startup headless = app::headlessStartup(s);
        EXPECT_EQ(headless.inMemory, c.dataDir.empty());
        ASSERT_TRUE(headless.player);
        EXPECT_EQ(headless.player->strategy, app::Strategy::Cheapest);
        EXPECT_TRUE(headless.player->skill.perfect());
    }
    // A relative --data-dir is made absolute, so the store never reads it as a URI.
    CommonOptions relative;
    relative.dataDir = "file:save";
    const Startup s = app::checkStartup(relative, {});
    EXPECT_TRUE(s.dataDir.is_absolute());
    EXPECT_EQ(s.dataDir.filename(), "file:save");
}

TEST_F(StartupTest, AReplayOfAGameWithAdsTakesTheRunsOwnKeyFromAKeyFileToo) {
    const ScopedEnv noKey(ck::kAdKeyEnvironmentVariable, nullptr);
    const std::string key(48, 'b');
    CommonOptions o;
    o.inMemory = true;
    o.adKeyFile = file("key", "  " + key + " \nsecond line\n").string();
    const Startup startup = app::checkStartup(o, {});
    EXPECT_EQ(startup.adKey, key);
    app::SessionStart withAds;
    withAds.ads = true;
    EXPECT_EQ(app::startedSessionOptions(withAds, {}, startup.adKey).adKey, key);
    EXPECT_NE(refusal([&] {
                  app::startedSessionOptions(withAds, {}, std::nullopt);
              }).find("the recorded game had ads on"),
              std::string::npos);
    // A game without ads replays without a key.
    EXPECT_FALSE(app::startedSessionOptions(app::SessionStart{}, {}, startup.adKey).adKey);
}

}  // namespace

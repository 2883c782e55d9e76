// A store another process holds (BEGIN IMMEDIATE on a connection of its own, as a backup or the
// prefs tool would) while a script session buys and while autoplay plays, stopped by SIGKILL,
// SIGTERM, SIGHUP, SIGINT or its own end during the hold: what the game acknowledged (a purchase
// answered, a level line printed) is in the store afterwards, a stop that lets the game flush
// stores it before the process ends, and a hold that outlasts the game's wait at its end is said
// on stderr and taken by the next start.
#include <signal.h>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/file_bytes.h"
#include "../support/store_lock_holder.h"
#include "run_chromakeep.h"
#include "saved_wealth.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kStartingCoins = 3000;

using test_lock = ck::test::StoreLockHolder;
using Settings = std::map<std::string, std::string>;

// Runs the game behind a shell that sends its stderr to `file` and then becomes the game itself,
// so a signal sent to the child reaches the game.
std::vector<std::string> errorsTo(const fs::path& file) {
    return {"/bin/sh", "-c", "exec \"$@\" 2>\"$0\"", file.string()};
}

// The settings as the next start reads them (it applies what a game left waiting).
Settings nextStartReads(const fs::path& dir) {
    e2e::RunResult r = e2e::run({"prefs", "list", "--data-dir", dir});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Settings out;
    for (const std::string& line : r.outLines()) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

// The store file's own rows, read without the game, so nothing waiting is applied on the way.
Settings storeAlone(const fs::path& dir) {
    Settings out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2((dir / "prefs.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                out[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
                    reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return out;
}

std::vector<fs::path> journals(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("prefs.sqlite-waiting-"))
            out.push_back(e.path());
    return out;
}

json parsed(const std::string& text) {
    return json::parse(text, nullptr, false);
}

// How a session ends during the hold: a signal (0 for its own end: quit, or its last level), and
// whether the hold ends soon after (within the game's wait at its end) or outlasts the game.
struct Stop {
    const char* name;
    int signal;
    bool holdEndsSoon;
};

const Stop kStops[] = {
    {"SIGKILL", SIGKILL, false},
    {"SIGTERM", SIGTERM, true},
    {"SIGHUP", SIGHUP, true},
    {"SIGINT", SIGINT, true},
    {"its end", 0, true},
    {"SIGTERM, long hold", SIGTERM, false},
    {"its end, long hold", 0, false},
};

// A game in progress over a held store, and what the test checks once it is stopped.
class HeldStoreTest : public testing::Test {
protected:
    void freshSave() {
        dir_ = tmp_.path() / ("save" + std::to_string(++runs_));
        err_ = tmp_.path() / ("err" + std::to_string(runs_));
        ASSERT_EQ(
            e2e::run({"prefs", "set", "GameData",
                      R"({"Coin":)" + std::to_string(kStartingCoins) + "}", "--data-dir", dir_})
                .exitCode,
            0);
    }

    // Stops the game as `stop` says, letting the hold go 300 ms later when it ends soon; returns
    // the game's exit code (-1 when a signal ended it).
    int stopGame(e2e::Conversation& game, const Stop& stop, test_lock& hold, const char* quitLine) {
        std::thread release;
        if (stop.holdEndsSoon)
            release = std::thread([&hold] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                hold.release();
            });
        if (stop.signal != 0) {
            kill(game.pid(), stop.signal);
        } else if (quitLine) {
            game.send(std::string(quitLine) + "\n");
        }
        const int code = game.finish();
        if (release.joinable()) release.join();
        return code;
    }

    // What the game's end says of a hold it outlasted, and that the end waited for it.
    void expectOutlastedHold(int code, const std::string& when) {
        EXPECT_EQ(code, 1) << when;
        const std::string said = ck::test::readBytes(err_);
        EXPECT_NE(said.find("still waiting for the store"), std::string::npos) << when << said;
        EXPECT_NE(said.find("the next start will store"), std::string::npos) << when << said;
        EXPECT_EQ(journals(dir_).size(), 1u) << when;
    }

    e2e::TempDir tmp_;
    fs::path dir_, err_;
    int runs_ = 0;
};

}  // namespace

TEST_F(HeldStoreTest, EveryPurchaseAScriptSessionAnsweredIsStoredHoweverItStops) {
    for (const Stop& stop : kStops) {
        freshSave();
        const std::string when = std::string("stopped by ") + stop.name;
        test_lock hold(dir_ / "prefs.sqlite");
        ASSERT_TRUE(hold.held()) << when;
        e2e::Conversation game({"script", "-", "--data-dir", dir_.string()}, errorsTo(err_));
        ASSERT_EQ(game.ask(R"({"do":"frames","n":1})").value_or(""), R"({"ok":true})") << when;
        for (const char* b : {"UpgradeFireRate", "UpgradeCastle", "UpgradeRage", "UpgradeCastle",
                              "UpgradeFireRate", "UpgradeRage"})
            ASSERT_EQ(game.ask(R"({"do":"tap","button":")" + std::string(b) + "\"}").value_or(""),
                      R"({"ok":true})")
                << when << ": " << b;
        const json answered = parsed(game.ask(R"({"do":"state"})").value_or("null"));
        ASSERT_TRUE(answered.is_object()) << when;
        const std::int64_t coins = answered["coins"].get<std::int64_t>();
        ASSERT_LT(coins, kStartingCoins) << when;  // the purchases were made
        EXPECT_EQ(answered["storeError"], nullptr) << when;

        const int code = stopGame(game, stop, hold, R"({"do":"quit"})");
        if (stop.signal == SIGKILL) {
            EXPECT_EQ(code, -1) << when;
        } else if (stop.holdEndsSoon) {
            // It waited for the store, stored everything itself, and ended as it was told.
            EXPECT_EQ(code, stop.signal ? -1 : 0) << when << ": " << ck::test::readBytes(err_);
            EXPECT_TRUE(journals(dir_).empty()) << when;
            EXPECT_EQ(parsed(storeAlone(dir_)["GameData"])["Coin"], coins) << when;
        } else {
            expectOutlastedHold(code, when);
            // Nothing of it reached the store itself: it waits beside it.
            EXPECT_EQ(parsed(storeAlone(dir_)["GameData"])["Coin"], kStartingCoins) << when;
        }
        hold.release();

        const Settings next = nextStartReads(dir_);
        EXPECT_EQ(parsed(next.at("GameData"))["Coin"], coins) << when;
        for (int id = 0; id < 3; ++id) {
            const std::string key = "UpdateInfo" + std::to_string(id);
            ASSERT_TRUE(next.contains(key)) << when << ": " << key;
            EXPECT_EQ(parsed(next.at(key))["currentLevel"], answered["tracks"][id]["level"])
                << when << ": " << key;
        }
        EXPECT_TRUE(journals(dir_).empty()) << when;
        // Applied once: a second start finds the same and nothing more to apply.
        EXPECT_EQ(nextStartReads(dir_), next) << when;
    }
}

TEST_F(HeldStoreTest, EveryLevelAutoplayPrintedIsStoredHoweverItStops) {
    for (const Stop& stop : kStops) {
        freshSave();
        const std::string when = std::string("stopped by ") + stop.name;
        test_lock hold(dir_ / "prefs.sqlite");
        ASSERT_TRUE(hold.held()) << when;
        // Its own end comes after a few levels; a signal comes after a few level lines.
        constexpr int kLevels = 4;
        e2e::Conversation game({"autoplay", "--levels", stop.signal ? "100000" : "4", "--seed", "7",
                                "--data-dir", dir_.string()},
                               errorsTo(err_));
        std::vector<std::string> lines;
        std::int64_t earned = 0;
        while (lines.size() < static_cast<std::size_t>(kLevels)) {
            const std::optional<std::string> line = game.readLine();
            ASSERT_TRUE(line.has_value()) << when << " after " << lines.size() << " lines";
            ASSERT_TRUE(line->starts_with("level")) << when << ": " << *line;
            // Every level of the hold says its save waits, none that it is lost.
            EXPECT_NE(line->find("  waiting to save"), std::string::npos) << when << ": " << *line;
            EXPECT_EQ(line->find("not saved"), std::string::npos) << when << ": " << *line;
            std::istringstream fields(*line);
            std::string word, result, unit;
            int level = 0, kills = 0;
            double seconds = 0;
            std::int64_t gained = 0;
            fields >> word >> level >> result >> seconds >> unit >> kills >> word >> gained;
            earned += gained;
            lines.push_back(*line);
        }
        // Whatever it did after the last line read here, the saved game holds at least this.
        const std::int64_t reported = kStartingCoins + earned;
        const int code = stopGame(game, stop, hold, nullptr);
        if (stop.signal == SIGKILL) {
            EXPECT_EQ(code, -1) << when;
        } else if (stop.holdEndsSoon) {
            EXPECT_EQ(code, stop.signal ? -1 : 0) << when << ": " << ck::test::readBytes(err_);
            EXPECT_TRUE(journals(dir_).empty()) << when;
            EXPECT_GE(e2e::savedWealth(storeAlone(dir_), kStartingCoins, when), reported) << when;
        } else {
            expectOutlastedHold(code, when);
        }
        hold.release();
        const Settings next = nextStartReads(dir_);
        EXPECT_GE(e2e::savedWealth(next, kStartingCoins, when), reported) << when;
        EXPECT_TRUE(journals(dir_).empty()) << when;
    }
}

TEST_F(HeldStoreTest, TheStateAndTheSummarySayWhileSavesWait) {
    freshSave();
    test_lock hold(dir_ / "prefs.sqlite");
    ASSERT_TRUE(hold.held());
    e2e::Conversation game({"script", "-", "--data-dir", dir_.string()}, errorsTo(err_));
    ASSERT_EQ(game.ask(R"({"do":"frames","n":1})").value_or(""), R"({"ok":true})");
    ASSERT_EQ(game.ask(R"({"do":"tap","button":"UpgradeCastle"})").value_or(""), R"({"ok":true})");
    // A moment's wait is not news.
    json state = parsed(game.ask(R"({"do":"state"})").value_or("null"));
    EXPECT_EQ(state["storeWaiting"], nullptr);
    EXPECT_EQ(state["storeError"], nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    state = parsed(game.ask(R"({"do":"state"})").value_or("null"));
    ASSERT_TRUE(state["storeWaiting"].is_number()) << state["storeWaiting"];
    EXPECT_GE(state["storeWaiting"].get<double>(), 1.0);
    EXPECT_EQ(state["storeError"], nullptr);  // waiting is not failing
    hold.release();
    // Once the store has taken them, the field goes back to null.
    for (int tries = 0; tries < 600 && !state["storeWaiting"].is_null(); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        state = parsed(game.ask(R"({"do":"state"})").value_or("null"));
    }
    EXPECT_EQ(state["storeWaiting"], nullptr);
    EXPECT_EQ(game.finish(), 0);

    // Autoplay's summary counts what still waits at its end.
    freshSave();
    test_lock longHold(dir_ / "prefs.sqlite");
    ASSERT_TRUE(longHold.held());
    e2e::RunResult run = e2e::run({"autoplay", "--levels", "3", "--data-dir", dir_});
    EXPECT_EQ(run.exitCode, 1);
    const std::vector<std::string> lines = run.outLines();
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_NE(lines.back().find("; 3 waiting to save ("), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find(" writes, stored at the next start)"), std::string::npos)
        << lines.back();
    EXPECT_NE(run.err.find("chromakeep autoplay: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("writes are still waiting"), std::string::npos) << run.err;
}

TEST_F(HeldStoreTest, ADamagedJournalIsSetAsideWithAWarningAndNothingOfItApplied) {
    freshSave();
    {
        test_lock hold(dir_ / "prefs.sqlite");
        e2e::Conversation game({"script", "-", "--data-dir", dir_.string()}, errorsTo(err_));
        ASSERT_EQ(game.ask(R"({"do":"frames","n":1})").value_or(""), R"({"ok":true})");
        ASSERT_EQ(game.ask(R"({"do":"tap","button":"UpgradeCastle"})").value_or(""),
                  R"({"ok":true})");
        ASSERT_EQ(game.ask(R"({"do":"tap","button":"UpgradeRage"})").value_or(""),
                  R"({"ok":true})");
        kill(game.pid(), SIGKILL);
        game.finish();
    }
    const std::vector<fs::path> left = journals(dir_);
    ASSERT_EQ(left.size(), 1u);
    std::string bytes = ck::test::readBytes(left[0]);
    ASSERT_GT(bytes.size(), 100u);
    bytes[bytes.size() - 3] = static_cast<char>(bytes[bytes.size() - 3] ^ 0x10);
    ck::test::writeBytes(left[0], bytes);

    e2e::RunResult r = e2e::run({"prefs", "get", "GameData", "--data-dir", dir_});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(parsed(r.out)["Coin"], kStartingCoins);  // the first purchase is not applied either
    ASSERT_EQ(r.errLines().size(), 1u) << r.err;
    EXPECT_NE(r.err.find("are damaged"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("none of them was applied"), std::string::npos) << r.err;
    const std::vector<fs::path> after = journals(dir_);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(after[0].filename().string().find(".damaged-"), std::string::npos);
    EXPECT_EQ(nextStartReads(dir_).contains("UpdateInfo1"), false);
}

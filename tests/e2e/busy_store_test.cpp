// A store kept busy by other writers while a game saves: the prefs tool setting values in a loop
// and a writer that holds the store's write lock longer than a frame's write waits for it (as a
// slow disk's full sync would). No level's save and no value the tool set may be lost.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"

namespace fs = std::filesystem;

namespace {

// Holds the store's write lock for 10 ms out of every 14 until told to stop.
void holdTheStoreInBursts(const fs::path& file, const std::atomic<bool>& stop) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(db, 1000);
    while (!stop) {
        if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    sqlite3_close(db);
}

TEST(BusyStore, NoLevelAndNoPrefsSetIsLostBesideOtherWriters) {
    e2e::TempDir tmp;
    const fs::path dir = tmp.path() / "save";
    ASSERT_EQ(e2e::run({"prefs", "set", "Volume", "1", "--data-dir", dir}).exitCode, 0);
    const int levels = e2e::quick() ? 40 : 300;

    std::atomic<bool> stop{false};
    std::thread holder(holdTheStoreInBursts, dir / "prefs.sqlite", std::cref(stop));
    std::map<std::string, std::string> set;  // what the tool was told it stored
    std::vector<std::string> toolErrors;
    std::thread tool([&] {
        for (int i = 0; !stop; ++i) {
            const std::string key = "Loop" + std::to_string(i), value = std::to_string(i * 7);
            e2e::RunResult r = e2e::run({"prefs", "set", key, value, "--data-dir", dir});
            if (r.exitCode == 0) {
                set[key] = value;
            } else {
                toolErrors.push_back(key + ": " + r.err);
            }
        }
    });
    e2e::RunResult game =
        e2e::run({"autoplay", "--levels", std::to_string(levels), "--data-dir", dir.string()});
    stop = true;
    tool.join();
    holder.join();

    EXPECT_EQ(game.exitCode, 0) << game.err;
    const std::vector<std::string> lines = game.outLines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(levels) + 1) << game.out;
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("not saved"), std::string::npos) << line;
    // The level and coins the game ended with are the saved ones.
    e2e::RunResult saved = e2e::run({"prefs", "get", "GameData", "--data-dir", dir});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    const nlohmann::json data = nlohmann::json::parse(saved.out);
    const std::string end =
        "now at level " + data["Lvl"].dump() + " with " + data["Coin"].dump() + " coins";
    EXPECT_NE(lines.back().find(end), std::string::npos) << lines.back() << " / " << saved.out;

    EXPECT_EQ(toolErrors, std::vector<std::string>{});
    EXPECT_GT(set.size(), 10u);  // the tool really ran beside the game
    std::map<std::string, std::string> listed;
    for (const std::string& line : e2e::run({"prefs", "list", "--data-dir", dir}).outLines()) {
        const auto tab = line.find('\t');
        if (line.rfind("Loop", 0) == 0) listed[line.substr(0, tab)] = line.substr(tab + 1);
    }
    EXPECT_EQ(listed, set);
}

}  // namespace

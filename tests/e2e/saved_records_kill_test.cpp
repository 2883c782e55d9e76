// The saved records under SIGKILL: autoplay runs (which play levels and store their rewards; they
// buy nothing, so what they spend in the shop cannot blur the sums) and scripted purchasing
// sessions on one data directory, each killed at a random moment. After every kill
// the store opens with no damaged record, every record parses, and the coins plus what the
// levels bought cost never go backwards: no purchase or reward the game stored is ever lost.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"

namespace {

using nlohmann::json;

// Coins plus the price of every level bought so far, from the listed settings; -1 when a record
// is missing or does not parse.
std::int64_t coinsAndSpent(const std::map<std::string, std::string>& prefs) {
    struct Track {
        const char* key;
        std::int64_t perLevel, base;
    };
    const Track tracks[] = {{"UpdateInfo0", 220, 25}, {"UpdateInfo1", 180, 20}, {"UpdateInfo2", 40, 20}};
    auto parsed = [&](const char* key) {
        auto it = prefs.find(key);
        return it == prefs.end() ? json() : json::parse(it->second, nullptr, false);
    };
    const json record = parsed("GameData");
    if (!record.is_object() || !record.contains("Coin")) return -1;
    std::int64_t total = record["Coin"].get<std::int64_t>();
    for (const Track& t : tracks) {
        const json track = parsed(t.key);
        if (!track.is_object() || !track.contains("currentLevel")) return -1;
        const std::int64_t level = track["currentLevel"].get<std::int64_t>();
        total += t.perLevel * level * (level - 1) / 2 + t.base * level;
    }
    return total;
}

std::map<std::string, std::string> listed(const e2e::RunResult& r) {
    std::map<std::string, std::string> out;
    for (const std::string& line : r.outLines()) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

TEST(SavedRecordsKill, NothingStoredIsLostWhenSessionsAreKilledAtRandomMoments) {
    e2e::TempDir dir;
    const std::string d = dir.str();
    // Plenty of coins, and tracks long enough (with no effect per level) that buying goes on.
    ASSERT_EQ(e2e::run({"prefs", "set", "GameData", R"({"Coin":2000000000})", "--data-dir", d})
                  .exitCode,
              0);
    for (const char* key : {"UpdateInfo0", "UpdateInfo1", "UpdateInfo2"}) {
        ASSERT_EQ(e2e::run({"prefs", "set", key, R"({"maxLevel":100000,"currentLevel":0,"step":0})",
                            "--data-dir", d})
                      .exitCode,
                  0);
    }
    const int kills = e2e::quick() ? 50 : 200;
    std::mt19937 random(424242u);
    std::map<std::string, std::string> last = listed(e2e::run({"prefs", "list", "--data-dir", d}));
    std::int64_t before = coinsAndSpent(last);
    ASSERT_GT(before, 0);
    int changed = 0;
    for (int n = 0; n < kills; ++n) {
        const bool autoplay = n % 4 == 0;
        SCOPED_TRACE((autoplay ? "autoplay, kill " : "script, kill ") + std::to_string(n));
        {
            e2e::Conversation session(
                autoplay ? std::vector<std::string>{"autoplay", "--levels", "1000", "--data-dir", d,
                                                    "--strategy", "thrifty", "--seed",
                                                    std::to_string(n)}
                         : std::vector<std::string>{"script", "-", "--data-dir", d});
            // A purchasing session stores some progress for sure (purchases replied to) and is
            // killed a random while later, in the middle of its taps; autoplay is killed at any
            // moment of its first levels, before, during or after a level's save.
            if (!autoplay) {
                const char* buttons[] = {"UpgradeFireRate", "UpgradeCastle", "UpgradeRage"};
                const int waited = 1 + static_cast<int>(random() % 20);
                for (int i = 0; i < waited + 30; ++i) {
                    const json tap = {{"do", "tap"}, {"button", buttons[i % 3]}};
                    if (i < waited) {
                        ASSERT_TRUE(session.ask(tap.dump(), 60).has_value());
                    } else {
                        session.ask(tap.dump(), 0);  // sent, not waited for
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % (autoplay ? 400 : 20)));
        }  // the session is killed here (SIGKILL), wherever it is
        const e2e::RunResult list = e2e::run({"prefs", "list", "--data-dir", d});
        ASSERT_EQ(list.exitCode, 0) << list.err;
        EXPECT_EQ(list.err.find("checksum"), std::string::npos) << list.err;
        EXPECT_EQ(list.err.find("moved it aside"), std::string::npos) << list.err;
        const std::map<std::string, std::string> prefs = listed(list);
        const std::int64_t now = coinsAndSpent(prefs);
        ASSERT_GE(now, 0) << list.out;
        EXPECT_GE(now, before) << list.out;
        changed += prefs != last;
        before = now;
        last = prefs;
    }
    EXPECT_GE(changed, kills * 3 / 4);  // every purchasing session stored progress at least
}

}  // namespace

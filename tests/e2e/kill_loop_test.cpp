// The saved game against a game killed outright (SIGKILL) at random moments of autoplay and of
// script sessions that buy: after every kill the store opens, every record the game writes
// parses, and the player's wealth (coins plus the prices of everything bought) never goes down,
// so no kill loses a purchase whose coins were spent or a reward that was saved.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"
#include "saved_wealth.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kStartingCoins = 3000;

std::int64_t wealth(const std::map<std::string, std::string>& prefs, const std::string& when) {
    return e2e::savedWealth(prefs, kStartingCoins, when);
}

// Every setting of the data directory, read by another process as the next game would open it. The
// store checks each record's checksum as it reads it and warns of one that fails (it then reads
// its previous version), so a quiet stderr means every record passed.
std::map<std::string, std::string> storedSettings(const fs::path& dir, const std::string& when) {
    e2e::RunResult r = e2e::run({"prefs", "list", "--data-dir", dir});
    EXPECT_EQ(r.exitCode, 0) << when << ": " << r.err;
    EXPECT_EQ(r.err, "") << when;
    std::map<std::string, std::string> out;
    for (const std::string& line : r.outLines()) {
        const auto tab = line.find('\t');
        if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return out;
}

// A session that buys whatever it can, plays a level, and goes round again.
std::string buyingScript() {
    std::string s = R"({"do":"frames","n":1})"
                    "\n";
    for (int round = 0; round < 30; ++round) {
        // MessageOk closes the box a purchase without the coins opens.
        for (const char* b : {"UpgradeFireRate", "UpgradeCastle", "UpgradeRage", "UpgradeCastle",
                              "MessageOk", "Shop", "Wepons", "ShopCastle1", "MessageOk", "Guns",
                              "ShopWeapon1", "MessageOk", "ShopBack", "Play"})
            s += R"({"do":"tap","button":")" + std::string(b) + "\"}\n";
        s += R"({"do":"until","panel":"result","max_seconds":200})"
             "\n";
        s += R"({"do":"frames","n":300})"
             "\n";
        s += R"({"do":"tap","button":"Continue"})"
             "\n";
    }
    return s;
}

TEST(KillLoop, NoKillLosesAnythingThatWasSaved) {
    const int kills = e2e::quick() ? 40 : 200;
    // New coins and no purchases every few kills, so there is always something to buy.
    constexpr int kKillsPerRound = 10;
    e2e::TempDir tmp;
    const fs::path dir = tmp.path() / "save";
    const std::string script = buyingScript();
    std::mt19937 random(20261224);
    std::uniform_int_distribution<int> delayMs(0, 300);
    std::int64_t last = 0;
    std::map<std::string, std::string> lastSettings;
    for (int n = 0; n < kills; ++n) {
        if (n % kKillsPerRound == 0) {
            fs::remove_all(dir);
            ASSERT_EQ(
                e2e::run({"prefs", "set", "GameData",
                          R"({"Coin":)" + std::to_string(kStartingCoins) + "}", "--data-dir", dir})
                    .exitCode,
                0);
            last = kStartingCoins;
            lastSettings = storedSettings(dir, "after the coins were renewed");
        }
        const bool autoplay = n % 2 == 1;
        const std::string seed = std::to_string(n + 1);
        e2e::Conversation game(autoplay ? std::vector<std::string>{"autoplay", "--levels", "100000",
                                                                   "--seed", seed, "--data-dir",
                                                                   dir.string()}
                                        : std::vector<std::string>{"script", "-", "--seed", seed,
                                                                   "--data-dir", dir.string()});
        // A buying session's first purchase is replied to before the kill can come, so right
        // after the coins are renewed it is stored progress the kill must not undo.
        const bool mustStore = n % kKillsPerRound == 0;
        if (!autoplay) {
            ASSERT_TRUE(game.ask(R"({"do":"frames","n":1})").has_value());
            ASSERT_TRUE(game.ask(R"({"do":"tap","button":"UpgradeFireRate"})").has_value());
            game.send(script);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        kill(game.pid(), SIGKILL);
        game.finish();

        const std::string when =
            "kill " + std::to_string(n + 1) + (autoplay ? " (autoplay)" : " (script)");
        const std::map<std::string, std::string> settings = storedSettings(dir, when);
        const std::int64_t now = wealth(settings, when);
        ASSERT_GE(now, last) << when;
        last = now;
        if (mustStore) {
            EXPECT_NE(settings, lastSettings) << when << ": the purchase was lost";
        }
        lastSettings = settings;
    }
}

}  // namespace

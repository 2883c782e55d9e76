// chromakeep prefs through the executable, together with the game that reads and writes the same
// settings: what one run stores, the next one sees.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"

using nlohmann::json;

namespace {

TEST(Prefs, SettingsSetByPrefsAreSeenByTheNextRun) {
    e2e::TempDir dir;
    const std::string d = dir.str();
    ASSERT_EQ(e2e::run({"prefs", "set", "Volume", "0.5", "--data-dir", d}).exitCode, 0);
    // Another process, another run of the game: the value is there.
    auto replies = e2e::runScript({{{"do", "prefs"}}}, {"--data-dir", d});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0]["prefs"]["Volume"], "0.5");

    e2e::RunResult get = e2e::run({"prefs", "get", "Volume", "--data-dir", d});
    EXPECT_EQ(get.exitCode, 0);
    EXPECT_EQ(get.out, "0.5\n");
    e2e::RunResult list = e2e::run({"prefs", "list", "--data-dir", d});
    EXPECT_EQ(list.out, "Volume\t0.5\n");

    ASSERT_EQ(e2e::run({"prefs", "delete", "Volume", "--data-dir", d}).exitCode, 0);
    e2e::RunResult gone = e2e::run({"prefs", "get", "Volume", "--data-dir", d});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_EQ(gone.out, "");
}

TEST(Prefs, ShowWhatTheGameSaved) {
    e2e::TempDir dir;
    auto replies = e2e::runScript({{{"do", "tap"}, {"button", "Play"}},
                                   {{"do", "until"}, {"panel", "result"}, {"max_seconds", 120}}},
                                  {"--data-dir", dir.str()});
    ASSERT_EQ(replies.size(), 2u);
    ASSERT_EQ(replies[1]["ok"], true);
    e2e::RunResult get = e2e::run({"prefs", "get", "GameData", "--data-dir", dir.str()});
    ASSERT_EQ(get.exitCode, 0) << get.err;
    json saved = json::parse(get.out);
    EXPECT_EQ(saved["Coin"], 10);
    EXPECT_EQ(saved["Lvl"], 1);
}

TEST(Prefs, AnUpgradeBoughtInOneRunIsOwnedInTheNext) {
    e2e::TempDir dir;
    // 10 coins buy nothing; give the saved game enough for the castle upgrade (20).
    ASSERT_EQ(
        e2e::run({"prefs", "set", "GameData", R"({"Coin":30,"Lvl":1})", "--data-dir", dir.str()})
            .exitCode,
        0);
    auto first = e2e::runScript({{{"do", "frames"}, {"n", 1}},
                                 {{"do", "tap"}, {"button", "UpgradeCastle"}},
                                 {{"do", "state"}}},
                                {"--data-dir", dir.str()});
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(first[1], json({{"ok", true}})) << first[1].dump();
    EXPECT_EQ(first[2]["coins"], 10);
    auto second = e2e::runScript({{{"do", "state"}}}, {"--data-dir", dir.str()});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0]["tracks"][1]["level"], 1);
    EXPECT_EQ(second[0]["coins"], 10);
}

}  // namespace

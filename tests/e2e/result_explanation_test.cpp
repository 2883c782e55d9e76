// The result screen's why, pay and advice lines through the script state: three losses in a row
// at level 1 by not shooting, each saying when the castle fell, what the coins were for and the
// upgrade to save for; the third also points to the gentle difficulty, unless it is already on.
// And the level's coins beside the HUD's counter and a refused purchase's shortfall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"

using nlohmann::json;

namespace {

std::vector<json> threeLosses() {
    std::vector<json> commands;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) commands.push_back({{"do", "tap"}, {"button", "Continue"}});
        commands.push_back({{"do", "tap"}, {"button", "Play"}});
        commands.push_back({{"do", "until"}, {"panel", "result"}, {"max_seconds", 120}});
        commands.push_back({{"do", "state"}});
    }
    return commands;
}

const json& label(const json& state, const char* name) {
    return state.at("labels").at(name);
}

TEST(ResultExplanation, ThreeLossesSayWhyWhatPaidAndWhatHelpsThenPointToTheGentleDifficulty) {
    struct Case {
        // The Settings record, or null for none stored. The gentle one has its hints done: the
        // game rewrites the record when the first level ends them.
        const char* settings;
        bool pointsToGentle;
        const char* pay;  // the played design's coins per kill
    };
    for (const Case c : {Case{nullptr, true, "0 kills × 4 = 0"},
                         Case{R"({"difficulty":0})", true, "0 kills × 4 = 0"},
                         Case{R"({"difficulty":1,"hintStep":5})", false, "0 kills × 6 = 0"}}) {
        SCOPED_TRACE(c.settings ? c.settings : "no settings");
        e2e::TempDir dir;
        if (c.settings) {
            const e2e::RunResult set =
                e2e::run({"prefs", "set", "Settings", c.settings, "--data-dir", dir.str()});
            ASSERT_EQ(set.exitCode, 0);
        }
        const std::vector<json> commands = threeLosses();
        const auto replies = e2e::runScript(commands, {"--data-dir", dir.str(), "--seed", "2"});
        ASSERT_EQ(replies.size(), commands.size());
        int loss = 0;
        for (const json& s : replies) {
            if (!s.contains("labels")) continue;
            ++loss;
            SCOPED_TRACE("loss " + std::to_string(loss));
            ASSERT_EQ(label(s, "levelStateInResultMenu")["text"], "Lose!");
            const std::string why = label(s, "ResultWhy")["text"];
            EXPECT_EQ(why.rfind("The castle fell at ", 0), 0u) << why;
            EXPECT_NE(why.find(" s of 30: "), std::string::npos) << why;
            EXPECT_NE(why.find(" still to come"), std::string::npos) << why;
            EXPECT_EQ(label(s, "ResultPay")["text"], c.pay);
            EXPECT_TRUE(label(s, "ResultPay")["shown"]);
            const json& advice = label(s, "ResultAdvice");
            ASSERT_TRUE(advice["shown"]);
            const std::string text = advice["text"];
            // 10 coins, nothing earned: the castle's first level is the best buy, out of reach.
            EXPECT_EQ(text.rfind("Castle Lvl 1 costs 20: 10 more to go", 0), 0u) << text;
            const bool gentle = text.find("gentle difficulty") != std::string::npos;
            EXPECT_EQ(gentle, loss == 3 && c.pointsToGentle) << text;
        }
        EXPECT_EQ(loss, 3);
    }
}

TEST(ResultExplanation, TheLevelsCoinsAndARefusedPurchasesShortfallShowInTheState) {
    const std::vector<json> commands{{{"do", "state"}},
                                     {{"do", "tap"}, {"button", "UpgradeFireRate"}},
                                     {{"do", "frames"}, {"n", 1}},
                                     {{"do", "state"}},
                                     {{"do", "tap"}, {"button", "MessageOk"}},
                                     {{"do", "tap"}, {"button", "Play"}},
                                     {{"do", "seconds"}, {"t", 1}},
                                     {{"do", "state"}}};
    const auto replies = e2e::runScript(commands, {"--in-memory"});
    ASSERT_EQ(replies.size(), commands.size());
    EXPECT_FALSE(label(replies[0], "LevelCoins")["shown"]);
    EXPECT_FALSE(label(replies[0], "MessageShortfall")["shown"]);
    // 10 coins against the fire rate's 25.
    EXPECT_EQ(label(replies[3], "textBox")["text"], "Not Enough Money!");
    EXPECT_TRUE(label(replies[3], "MessageShortfall")["shown"]);
    EXPECT_EQ(label(replies[3], "MessageShortfall")["text"], "15 more coins needed");
    EXPECT_TRUE(label(replies[3], "MessageShortfall")["rect"].is_array());
    EXPECT_TRUE(label(replies[7], "LevelCoins")["shown"]);
    EXPECT_EQ(label(replies[7], "LevelCoins")["text"], "+0");
    EXPECT_EQ(replies[7]["coins"], 10);
}

}  // namespace

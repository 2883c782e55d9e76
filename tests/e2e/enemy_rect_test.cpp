// Each enemy's screen rectangle in the script state: on a phone held upright and on its side, a
// walker at the spawn line is drawn at least 24 px tall, and its rectangle holds the point its
// feet are drawn at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"

using nlohmann::json;

namespace {

TEST(EnemyRect, AWalkerAtTheSpawnLineIsAtLeast24PxTallUprightAndOnItsSide) {
    for (const char* screen : {"915x412", "412x915"}) {
        SCOPED_TRACE(screen);
        std::vector<json> commands{{{"do", "tap"}, {"button", "Play"}}};
        for (int i = 0; i < 30; ++i) {
            commands.push_back({{"do", "seconds"}, {"t", 0.25}});
            commands.push_back({{"do", "state"}});
        }
        const auto replies =
            e2e::runScript(commands, {"--in-memory", "--seed", "3", "--screen", screen});
        ASSERT_EQ(replies.size(), commands.size());
        int atSpawnLine = 0;
        for (const json& reply : replies) {
            if (!reply.contains("enemies")) continue;
            const double width = reply["screen"][0].get<double>();
            const double height = reply["screen"][1].get<double>();
            for (const json& e : reply["enemies"]) {
                const json& r = e["rect"];
                ASSERT_TRUE(r.is_array() && r.size() == 4) << e.dump();
                const double x = r[0], y = r[1], w = r[2], h = r[3];
                EXPECT_GT(w, 0) << e.dump();
                // The feet are at the bottom middle of the figure.
                EXPECT_NEAR(e["screen"][0].get<double>(), x + w / 2, w / 2) << e.dump();
                EXPECT_NEAR(e["screen"][1].get<double>(), y + h, h / 4) << e.dump();
                if (e["boss"] || e["template"].get<std::string>().rfind("Enemy", 0) != 0) continue;
                // The spawn box is 3 units deep about z 44.
                if (e["pos"][2].get<double>() < 42.5) continue;
                ++atSpawnLine;
                EXPECT_GE(h, 24) << e.dump();
                EXPECT_GE(x, 0) << e.dump();
                EXPECT_GE(y, 0) << e.dump();
                EXPECT_LE(x + w, width) << e.dump();
                EXPECT_LE(y + h, height) << e.dump();
            }
        }
        EXPECT_GT(atSpawnLine, 2);
    }
}

}  // namespace

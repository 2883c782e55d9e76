// The gentle design a player chooses in Settings is the values document designs/gentle.json: a
// game recorded on it carries that design, plays its pay, and replays to the same end.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"

namespace {

using nlohmann::json;

const std::string kDesign = std::string(CK_SOURCE_DIR) + "/designs/gentle.json";

// Autoplay of `levels` levels recorded to `file`, on a data directory whose Settings say
// `settings`; its level lines.
std::vector<std::string> recorded(const e2e::TempDir& dir, const std::string& settings,
                                  const std::string& file, int levels) {
    EXPECT_EQ(e2e::run({"prefs", "set", "Settings", settings, "--data-dir", dir.str()}).exitCode,
              0);
    const e2e::RunResult r = e2e::run({"autoplay", "--levels", std::to_string(levels), "--record",
                                       file, "--data-dir", dir.str()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> lines;
    for (const std::string& line : r.outLines())
        if (line.starts_with("level ")) lines.push_back(line);
    return lines;
}

TEST(GentleDesign, TheShippedDocumentIsTheDesignAGameCarriesAndPlays) {
    // The document reads as values, and names only the rules' numbers.
    const e2e::RunResult printed = e2e::run({"values", "--values", kDesign});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    const json values = json::parse(printed.out);
    json design;
    std::ifstream(kDesign) >> design;

    e2e::TempDir gentleDir, standardDir;
    const std::string gentleFile = gentleDir.str() + "/gentle.jsonl";
    const std::string standardFile = standardDir.str() + "/standard.jsonl";
    const auto gentle = recorded(gentleDir, R"({"difficulty":1})", gentleFile, 3);
    const auto standard = recorded(standardDir, R"({"difficulty":0})", standardFile, 3);
    ASSERT_EQ(gentle.size(), 3u);
    ASSERT_EQ(standard.size(), 3u);

    // The recording's start line carries the design whole: every rule value as the document
    // gives it, the others as the game's own.
    const json start = json::parse(e2e::readLines(gentleFile).front());
    ASSERT_TRUE(start.contains("gentle")) << start.dump();
    const json& carried = start["gentle"];
    int named = 0;
    for (auto g = carried.begin(); g != carried.end(); ++g)
        for (auto m = g->begin(); m != g->end(); ++m) {
            EXPECT_EQ(*m, values[g.key()][m.key()]) << g.key() << "." << m.key();
            named += design.contains(g.key()) && (*design.find(g.key())).contains(m.key());
        }
    int changed = 0;
    for (auto g = design.begin(); g != design.end(); ++g) {
        if (g.key().starts_with("//")) continue;
        for (auto m = g->begin(); m != g->end(); ++m)
            if (!m.key().starts_with("//")) {
                ++changed;
                EXPECT_TRUE(carried.contains(g.key()) && carried[g.key()].contains(m.key()))
                    << g.key() << "." << m.key() << " is a rule's value";
            }
    }
    EXPECT_EQ(named, changed);
    EXPECT_GT(changed, 0);

    // Each level pays by its design's numbers: 6 a kill and 25 a level on a win, against 4 and 20.
    auto pays = [](const std::string& line, int perKill, int perLevel) {
        int level = 0, kills = 0, coins = 0;
        char result[8] = {};
        float seconds = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "level %d %7s %f s %d kills %d coins", &level, result,
                              &seconds, &kills, &coins),
                  5)
            << line;
        const bool won = std::string(result) == "Win";
        EXPECT_EQ(coins, kills * perKill + (won ? level * perLevel : 0)) << line;
    };
    for (const std::string& line : gentle) pays(line, 6, 25);
    for (const std::string& line : standard) pays(line, 4, 20);
    // Each replays to its recorded end.
    for (const std::string& file : {gentleFile, standardFile}) {
        const e2e::RunResult replay = e2e::run({"script", "--in-memory", file});
        EXPECT_EQ(replay.exitCode, 0) << file << ": " << replay.err;
    }
}

}  // namespace

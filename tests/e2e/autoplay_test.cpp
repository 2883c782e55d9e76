// chromakeep autoplay through the executable: the built-in player wins most of the first levels,
// a fixed seed gives the same run twice, the CSV report matches the printed lines, a data
// directory carries its progress to the next run, and a long run's memory stays bounded.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"

namespace {

using e2e::readLines;

std::vector<std::string> levelLines(const e2e::RunResult& r) {
    std::vector<std::string> out;
    for (const auto& line : r.outLines())
        if (line.rfind("level ", 0) == 0) out.push_back(line);
    return out;
}

TEST(Autoplay, WinsMostOfTheFirstTenLevelsAndRepeatsItselfExactly) {
    // The sanitizer build runs everything many times slower: a shorter run there.
    const int levels = e2e::quick() ? 3 : 10;
    const int wantedWins = e2e::quick() ? 3 : 8;
    e2e::TempDir dir;
    const std::string report = (dir.path() / "levels.csv").string();
    const std::string n = std::to_string(levels);
    e2e::RunResult first = e2e::run({"autoplay", "--levels", n, "--seed", "1", "--report", report});
    e2e::RunResult second = e2e::run({"autoplay", "--levels", n, "--seed", "1"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(first.out, second.out);

    std::vector<std::string> lines = levelLines(first);
    ASSERT_EQ(static_cast<int>(lines.size()), levels) << first.out;
    int wins = 0;
    for (const auto& line : lines) wins += line.find(" Win ") != std::string::npos ? 1 : 0;
    EXPECT_GE(wins, wantedWins) << first.out;
    // One summary line after the levels.
    EXPECT_EQ(first.outLines().size(), lines.size() + 1);
    EXPECT_NE(first.outLines().back().find("won"), std::string::npos);

    std::vector<std::string> csv = readLines(report);
    ASSERT_EQ(static_cast<int>(csv.size()), levels + 1);
    EXPECT_EQ(csv[0], "level,result,seconds,kills,coins_earned,coin_total");
    for (int i = 0; i < levels; ++i) {
        std::istringstream fields(csv[static_cast<std::size_t>(i) + 1]);
        int level = 0;
        char comma = 0;
        std::string result;
        fields >> level >> comma;
        std::getline(fields, result, ',');
        std::istringstream printed(lines[static_cast<std::size_t>(i)]);
        std::string word, printedResult;
        int printedLevel = 0;
        printed >> word >> printedLevel >> printedResult;
        EXPECT_EQ(level, printedLevel) << csv[static_cast<std::size_t>(i) + 1];
        EXPECT_EQ(result, printedResult) << csv[static_cast<std::size_t>(i) + 1];
    }
}

TEST(Autoplay, FiveHundredLevelsStayUnderSixtyFourMegabytes) {
    // Enemies left on the field by a level end are freed, not kept for ever: a long run of mostly
    // lost levels (the built-in player stalls at a wall level) holds its memory flat. Peak
    // resident memory, not time. 500 levels peak at about 23 MB (measured); keeping the
    // leftovers in the scene instead took 650 MB.
    if (!e2e::quick()) {
        e2e::RunResult r = e2e::run({"autoplay", "--levels", "500", "--seed", "1"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(levelLines(r).size(), 500u);
        EXPECT_LT(r.peakRssKb, 64 * 1024) << "peak resident memory in KiB";
        return;
    }
    // The sanitizer build is too slow for 500 levels, and its shadow memory (about 150 MB) is no
    // measure of the game's: with its quarantine of freed memory off, 40 levels may peak only a
    // little above one level (2 MB above, measured; keeping the leftovers makes it 31).
    const e2e::EnvChanges noQuarantine{{"ASAN_OPTIONS",
                                        "detect_leaks=1:abort_on_error=1:quarantine_size_mb=0:"
                                        "thread_local_quarantine_size_kb=0"}};
    e2e::RunResult one = e2e::run({"autoplay", "--levels", "1", "--seed", "1"}, {}, noQuarantine);
    e2e::RunResult many = e2e::run({"autoplay", "--levels", "40", "--seed", "1"}, {}, noQuarantine);
    ASSERT_EQ(one.exitCode, 0) << one.err;
    ASSERT_EQ(many.exitCode, 0) << many.err;
    EXPECT_LT(many.peakRssKb - one.peakRssKb, 10 * 1024) << "peak resident memory in KiB";
}

TEST(Autoplay, ADataDirectoryCarriesTheProgressToTheNextRun) {
    e2e::TempDir dir;
    e2e::RunResult first = e2e::run({"autoplay", "--levels", "1", "--data-dir", dir.str()});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(levelLines(first).size(), 1u);
    ASSERT_NE(levelLines(first)[0].find(" Win "), std::string::npos) << first.out;
    e2e::RunResult second = e2e::run({"autoplay", "--levels", "1", "--data-dir", dir.str()});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    ASSERT_EQ(levelLines(second).size(), 1u);
    EXPECT_EQ(levelLines(second)[0].rfind("level   2 ", 0), 0u) << second.out;

    // Without --data-dir nothing is kept: a run starts at level 1 again.
    e2e::RunResult fresh = e2e::run({"autoplay", "--levels", "1"});
    ASSERT_EQ(levelLines(fresh).size(), 1u);
    EXPECT_EQ(levelLines(fresh)[0].rfind("level   1 ", 0), 0u) << fresh.out;
}

}  // namespace

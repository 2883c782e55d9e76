// A balance run spread over shards: N runs with --shard K/N and one --merge of their directories
// write the report one run of every player writes, byte for byte, and print the same lines; a
// merge missing a shard, holding one twice, or of parts played differently is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_chromakeep.h"

namespace {

namespace fs = std::filesystem;

// Plays one fixed plan of players, attempt budget, seed and two design files through the balance
// command, changing just the options that split the run or join it again. The fixture puts
// own.json into a fresh temporary directory before a test body starts, plan() lists the shared
// arguments and run() appends what a case adds. Shards have to be played before a merge, because
// the merge takes their output directories as its input. Files are read whole in binary mode, so a
// single differing byte or line ending counts as a difference.
std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class BalanceShards : public ::testing::Test {
protected:
    // The player count is the one setting a caller can change, so plan("8") differs from plan() in
    // nothing else.
    std::vector<std::string> plan(const std::string& players = "7") const {
        const std::string design = std::string(CK_SOURCE_DIR) + "/designs/gentle.json";
        return {"balance", "--players", players,  "--levels", e2e::quick() ? "3" : "5",
                "--skill", "mix",       "--seed", "11",       "--values",
                own_,      "--values",  design};
    }
    e2e::RunResult run(std::vector<std::string> args, const std::vector<std::string>& more) {
        args.insert(args.end(), more.begin(), more.end());
        return e2e::run(args);
    }
    std::string part(int k) { return (dir.path() / ("part" + std::to_string(k))).string(); }
    void SetUp() override {
        own_ = (dir.path() / "own.json").string();
        // The unnamed stream closes at the end of the statement, so the text is on disk before the
        // program reads it.
        std::ofstream(own_) << "{}";
    }
    e2e::TempDir dir;
    std::string own_;
};

// The printed lines without the directory each names.
std::string linesOf(const e2e::RunResult& r, const std::string& out) {
    // The search restarts from the front after each replacement, so out must be neither empty nor
    // part of "DIR", or the loop would not end.
    std::string text = r.out;
    for (std::size_t at; (at = text.find(out)) != std::string::npos;)
        text.replace(at, out.size(), "DIR");
    return text;
}

TEST_F(BalanceShards, ShardsMergedAreOneRunByteForByte) {
    const std::string one = (dir.path() / "one").string();
    const e2e::RunResult whole = run(plan(), {"--out", one});
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    // More shards than some players have company: shard 3 of 3 holds players 3 and 6 only.
    for (const int n : {1, 3}) {
        SCOPED_TRACE(std::to_string(n) + " shards");
        // The option stays at index 0, so the reversal below starts one past it: with three shards
        // the merge is given 3of3, 2of3, 1of3.
        std::vector<std::string> parts{"--merge"};
        for (int k = 1; k <= n; ++k) {
            // The shard count is part of the name, which keeps part1of1 from the first round apart
            // from part1of3 in the second.
            const std::string out = part(k) + "of" + std::to_string(n);
            const e2e::RunResult shard =
                run(plan(), {"--shard", std::to_string(k) + "/" + std::to_string(n), "--out", out});
            ASSERT_EQ(shard.exitCode, 0) << shard.err;
            EXPECT_FALSE(fs::exists(fs::path(out) / "balance.csv")) << "a shard writes a part";
            parts.push_back(out);
        }
        // Given in any order.
        std::reverse(parts.begin() + 1, parts.end());
        const std::string merged = (dir.path() / ("merged" + std::to_string(n))).string();
        parts.insert(parts.end(), {"--out", merged});
        const e2e::RunResult m = run({"balance"}, parts);
        ASSERT_EQ(m.exitCode, 0) << m.err;
        for (const char* file : {"balance.csv", "balance-attempts.csv", "balance.html"})
            EXPECT_EQ(bytes(fs::path(merged) / file), bytes(fs::path(one) / file)) << file;
        EXPECT_EQ(linesOf(m, merged), linesOf(whole, one));
    }
}

TEST_F(BalanceShards, AMergeOfTheWrongPartsIsRefusedWithOneLine) {
    for (int k = 1; k <= 2; ++k)
        ASSERT_EQ(run(plan(), {"--shard", std::to_string(k) + "/2", "--out", part(k)}).exitCode, 0);
    // This is shard 2/2 as well, so it fits beside part 1 by its number; the refusal has to come
    // from the differing player count.
    const std::string other = (dir.path() / "other").string();
    ASSERT_EQ(run(plan("8"), {"--shard", "2/2", "--out", other}).exitCode, 0);
    const std::string out = (dir.path() / "merged").string();
    struct Case {
        std::vector<std::string> parts;
        std::string says;
    };
    // Shard 1/2 of seven players holds 1, 3, 5 and 7, which makes player 2 the first one missing
    // when it is merged alone. The last case passes a plain file where a shard's directory
    // belongs.
    const std::vector<Case> cases{
        {{part(1)}, "no part holds player 2"},
        {{part(1), part(1), part(2)}, "is in another part too"},
        {{part(1), other}, "played with other settings or designs"},
        {{part(1), (dir.path() / "nowhere").string()}, "cannot read"},
        {{own_}, "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args{"balance", "--merge"};
        args.insert(args.end(), c.parts.begin(), c.parts.end());
        args.insert(args.end(), {"--out", out});
        const e2e::RunResult r = e2e::run(args);
        EXPECT_EQ(r.exitCode, 2);
        ASSERT_EQ(r.errLines().size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(fs::path(out) / "balance.csv"));
    }
    // K has to lie in 1..N: the values fall below it, go above it, lack the slash, are not
    // numbers, have N zero, or carry a third number.
    for (const char* bad : {"0/2", "3/2", "2", "a/b", "1/0", "1/2/3"}) {
        const e2e::RunResult r = run(plan(), {"--shard", bad, "--out", out});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.err.find("--shard: must be K/N"), std::string::npos) << r.err;
    }
    // Part 1 alone would be refused too, for its missing players, so the message is what shows
    // that --players was the reason.
    const e2e::RunResult both =
        e2e::run({"balance", "--merge", part(1), "--players", "3", "--out", out});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_NE(both.err.find("--merge takes the players"), std::string::npos) << both.err;
}

}  // namespace

// The scene's values as a document, through the executable: `values` prints the game's own with a
// reason for each, --values FILE starts the game with a file's (a bad one stops with one line
// naming the value), and a recording made with a values file carries them and replays exactly.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/file_bytes.h"
#include "run_chromakeep.h"

using nlohmann::json;

namespace {

using ck::test::readBytes;

class Values : public ::testing::Test {
protected:
    std::string file(const std::string& name, const std::string& text) {
        const std::string path = (dir.path() / name).string();
        std::ofstream(path, std::ios::trunc | std::ios::binary) << text;
        return path;
    }
    e2e::TempDir dir;
};

TEST_F(Values, ThePrintedDocumentIsTheGamesOwnWithAReasonForEachValue) {
    e2e::RunResult printed = e2e::run({"values"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    const json doc = json::parse(printed.out);
    ASSERT_TRUE(doc.is_object());
    std::size_t values = 0;
    for (const char* group : {"walker", "brute", "boss", "generator", "castle", "audio", "weapons",
                              "gun", "beam", "bomb", "twin"}) {
        ASSERT_TRUE(doc.contains(group)) << group;
        for (auto it = doc[group].begin(); it != doc[group].end(); ++it) {
            if (it.key().starts_with("//")) continue;
            ++values;
            const std::string reason = "// " + it.key();
            ASSERT_TRUE(doc[group].contains(reason)) << group << "." << it.key();
            EXPECT_GT(doc[group][reason].get<std::string>().size(), 10u) << reason;
        }
    }
    EXPECT_GE(values, 40u);
    EXPECT_EQ(doc["walker"]["hp"], 2);
    EXPECT_EQ(doc["brute"]["hp"], 5);
    EXPECT_EQ(doc["generator"]["enemyGenRate"], 2);
    EXPECT_EQ(doc["castle"]["baseHP"], 100);
    EXPECT_EQ(doc["walker"]["speed"].dump(), "0.08") << "floats in their shortest form";

    // Played with the printed document, the game is the game of no document at all.
    const std::string own = file("own.json", printed.out);
    const std::vector<std::string> run{"autoplay", "--levels", "2", "--seed", "3"};
    std::vector<std::string> withFile = run;
    withFile.insert(withFile.end(), {"--values", own});
    e2e::RunResult plain = e2e::run(run), given = e2e::run(withFile);
    ASSERT_EQ(given.exitCode, 0) << given.err;
    EXPECT_EQ(given.out, plain.out);

    // A file naming one value changes that one only.
    const std::string brute = file("brute.json", R"({"brute": {"hp": 4}})");
    e2e::RunResult merged = e2e::run({"values", "--values", brute});
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    json expected = doc;
    expected["brute"]["hp"] = 4;
    expected["brute"]["// hp"] = json::parse(merged.out)["brute"]["// hp"];
    EXPECT_EQ(json::parse(merged.out), expected);
}

TEST_F(Values, ABadFileStopsEveryCommandWithOneLineNamingTheValue) {
    struct Case {
        const char* text;
        const char* named;
    };
    const std::vector<Case> cases{
        {R"({"walker": {"hpp": 1}})", "walker.hpp: no such value"},
        {R"({"walkers": {"hp": 1}})", "walkers: no such group"},
        {R"({"walker": 3})", "walker: must be an object"},
        {R"({"walker": {"hp": "2"}})", "walker.hp: must be a number"},
        {R"({"walker": {"hp": -1}})", "walker.hp: must be a number from 0.01 to 1000000, not -1"},
        {R"({"gun": {"speed": 1000}})", "gun.speed"},
        {R"({"generator": {"enemyGenRate": 10.5}})",
         "generator.enemyGenRate: must be a number from 0.1 to 10"},
        {R"({"level": {"secondsPerLevel": 4.5}})", "level.secondsPerLevel: must be a whole number"},
        {R"({"generator": {"minGenRate": 2.5}})",
         "generator.minGenRate: must not be above generator.maxGenRate"},
        {R"({"level": {"minSeconds": 90}})", "level.minSeconds: must not be above level.maxSeconds"},
        {R"({"unlock": {"loseGainMin": 0.5}})", "unlock.loseGainMin: must not be above"},
        {R"({"fireRateTrack": {"step": 0.2}})", "fireRateTrack.step: 0.2 x 10 levels"},
        {R"({"shop": {"weapon4": 1}})", "shop.weapon4: no such value"},
        {R"({"audio": {"children": 2.5}})", "audio.children: must be a whole number"},
        {R"({"generator": {"position": [0, 44]}})", "generator.position: must be a point"},
        {R"({"castle": {"position": [0, "a", 2]}})", "castle.position[1]"},
        {"{\"walker\": ", "not a JSON document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string bad = file("bad.json", c.text);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"autoplay", "--levels", "1", "--values", bad},
              {"script", "-", "--in-memory", "--values", bad},
              {"balance", "--players", "1", "--levels", "1", "--values", bad, "--out",
               (dir.path() / "out").string()},
              {"values", "--values", bad},
              // Refused before a window opens or the headless fallback says anything.
              {"play", "--in-memory", "--values", bad}}) {
            e2e::RunResult r = e2e::run(args, "{\"do\":\"state\"}\n");
            EXPECT_EQ(r.exitCode, 2) << args[0];
            ASSERT_EQ(r.errLines().size(), 1u) << args[0] << ": " << r.err;
            EXPECT_NE(r.err.find(c.named), std::string::npos) << args[0] << ": " << r.err;
            EXPECT_NE(r.err.find("bad.json"), std::string::npos) << r.err;
            EXPECT_TRUE(r.out.empty()) << args[0] << ": " << r.out;
        }
    }
    e2e::RunResult missing =
        e2e::run({"autoplay", "--levels", "1", "--values", (dir.path() / "none.json").string()});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("cannot read values file"), std::string::npos) << missing.err;
    // A script's start line is checked the same way, with an error reply.
    std::vector<json> replies =
        e2e::runScript({{{"do", "start"}, {"values", {{"walker", {{"hp", -1}}}}}}});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_NE(replies[0].value("error", "").find("walker.hp"), std::string::npos) << replies[0];
}

TEST_F(Values, AValueChangesTheGame) {
    const std::string strong =
        file("strong.json", R"({"walker": {"hp": 1000}, "brute": {"hp": 1000}})");
    e2e::RunResult own = e2e::run({"autoplay", "--levels", "1"});
    e2e::RunResult changed = e2e::run({"autoplay", "--levels", "1", "--values", strong});
    ASSERT_EQ(changed.exitCode, 0) << changed.err;
    EXPECT_NE(own.out.find(" Win "), std::string::npos) << own.out;
    EXPECT_NE(changed.out.find(" Lose "), std::string::npos) << changed.out;
}

TEST_F(Values, ARecordingMadeWithAValuesFileCarriesThemAndReplays) {
    const std::string brute =
        file("brute.json", R"({"brute": {"hp": 4}, "generator": {"enemyGenRate": 1.7}})");
    const std::string recording = (dir.path() / "run.jsonl").string();
    e2e::RunResult rec = e2e::run({"autoplay", "--levels", e2e::quick() ? "1" : "2", "--seed", "5",
                                   "--values", brute, "--record", recording});
    ASSERT_EQ(rec.exitCode, 0) << rec.err;
    const std::vector<std::string> lines = e2e::readLines(recording);
    ASSERT_GE(lines.size(), 3u);
    const json start = json::parse(lines.front());
    EXPECT_EQ(start["values"]["brute"]["hp"], 4);
    EXPECT_EQ(start["values"]["generator"]["enemyGenRate"], 1.7);
    EXPECT_EQ(start["values"]["walker"]["hp"], 2) << "all the values, not only those changed";
    // The replay needs no --values: the recording's own are used, whatever is given.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"script", recording},
          {"script", recording, "--values", file("other.json", R"({"brute": {"hp": 9}})")}}) {
        e2e::RunResult replay = e2e::run(args);
        ASSERT_EQ(replay.exitCode, 0) << replay.err;
        const std::vector<std::string> out = replay.outLines();
        ASSERT_EQ(out.size(), lines.size());
        EXPECT_EQ(json::parse(out.back()), json::parse(lines.back())["expect"]);
    }
    // A recording made with the game's own values reads as it always has.
    const std::string plain = (dir.path() / "plain.jsonl").string();
    ASSERT_EQ(e2e::run({"autoplay", "--levels", "1", "--record", plain}).exitCode, 0);
    EXPECT_FALSE(json::parse(e2e::readLines(plain).front()).contains("values"));
}

}  // namespace

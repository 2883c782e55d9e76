// The scene's values as a document, through the executable: `values` prints the game's own with a
// reason for each, --values FILE starts the game with a file's (a bad one stops with one line
// naming the value), and a recording made with a values file carries them and replays exactly.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/file_bytes.h"
#include "run_chromakeep.h"

using nlohmann::json;

namespace {

using ck::test::readBytes;

// Runs the chromakeep executable as a child process and judges it from outside, by exit code,
// stdout, stderr and the files it leaves. A test writes JSON documents into the fixture's
// temporary directory, passes their paths through --values, then parses what was printed or
// recorded. The document printed by a plain `values` run serves as the reference: merged output is
// compared with it, and the range ends are read out of its reason texts. Refusals share one
// contract, which is exit code 2 and a single line on stderr.
class Values : public ::testing::Test {
protected:
    // Writes the text byte for byte and returns the full path, ready for a command line. Calling
    // it again with the same name replaces the content, which the refusal loop relies on when it
    // reuses bad.json for each case.
    std::string file(const std::string& name, const std::string& text) {
        const std::string path = (dir.path() / name).string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before a child process can open the path. Binary mode keeps the length exact, which the
        // size bound test needs.
        std::ofstream(path, std::ios::trunc | std::ios::binary) << text;
        return path;
    }
    // gtest constructs a new fixture for each TEST_F, so tests do not share this object. It has to
    // outlive the runs that use paths inside it.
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
            // Reasons sit beside their values under the same name with "// " in front, so "hp" is
            // explained by "// hp". They are skipped here so that only real values are counted and
            // asked for a reason.
            if (it.key().starts_with("//")) continue;
            ++values;
            const std::string reason = "// " + it.key();
            // This has to stop the test when the key is absent, because the next line indexes a
            // const json, which must not be done with a missing key.
            ASSERT_TRUE(doc[group].contains(reason)) << group << "." << it.key();
            EXPECT_GT(doc[group][reason].get<std::string>().size(), 10u) << reason;
        }
    }
    EXPECT_GE(values, 40u);
    EXPECT_EQ(doc["walker"]["hp"], 2);
    EXPECT_EQ(doc["brute"]["hp"], 5);
    EXPECT_EQ(doc["generator"]["enemyGenRate"], 2);
    EXPECT_EQ(doc["castle"]["baseHP"], 100);
    // Compares the printed text, not the number. A float 0.08 widened to double would print as
    // 0.07999999821186066, which a numeric comparison with a tolerance would let through.
    EXPECT_EQ(doc["walker"]["speed"].dump(), "0.08") << "floats in their shortest form";

    // Played with the printed document, the game is the game of no document at all.
    const std::string own = file("own.json", printed.out);
    const std::vector<std::string> run{"autoplay", "--levels", "2", "--seed", "3"};
    // Both runs share the level count and the seed, so the values file is the only difference
    // between them and their output can be compared whole.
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
    // The reason for the changed value is taken from the merged output itself, so its wording is
    // left out of the comparison. Everything else, including all the other reasons, must equal the
    // unmerged document.
    expected["brute"]["// hp"] = json::parse(merged.out)["brute"]["// hp"];
    EXPECT_EQ(json::parse(merged.out), expected);
}

TEST_F(Values, ABadFileStopsEveryCommandWithOneLineNamingTheValue) {
    // The second field is a fragment to be found within the error line, so a case may give the
    // whole message or only its start, as "gun.speed" does.
    struct Case {
        const char* text;
        const char* named;
    };
    // Range and cross-value rules are separate: 4.5 for enemyGenRate breaks its own limit of 4,
    // while 2.5 is within it but above maxGenRate. Columns count from 1: the truncated text is 11
    // characters long, so its error is at column 12, and in `  "hp": NaN` the N is the ninth
    // character. 1e999 overflows a double and is refused as a number, whereas 1e300 fits a double
    // and is refused by range. 2.0000001 would round to exactly 2 as a float, so wholeness has to
    // be judged before narrowing.
    const std::vector<Case> cases{
        {R"({"walker": {"hpp": 1}})", "walker.hpp: no such value"},
        {R"({"walkers": {"hp": 1}})", "walkers: no such group"},
        {R"({"walker": 3})", "walker: must be an object"},
        {R"({"walker": {"hp": "2"}})", "walker.hp: must be a number"},
        {R"({"walker": {"hp": -1}})", "walker.hp: must be a number from 0.01 to 1000000, not -1"},
        {R"({"gun": {"speed": 1000}})", "gun.speed"},
        {R"({"generator": {"enemyGenRate": 4.5}})",
         "generator.enemyGenRate: must be a number from 0.1 to 4"},
        {R"({"generator": {"enemyGenRate": 2.5}})",
         "generator.enemyGenRate: must not be above generator.maxGenRate"},
        {R"({"level": {"secondsPerLevel": 4.5}})", "level.secondsPerLevel: must be a whole number"},
        {R"({"generator": {"minGenRate": 2.5}})",
         "generator.minGenRate: must not be above generator.maxGenRate"},
        {R"({"level": {"minSeconds": 90}})",
         "level.minSeconds: must not be above level.maxSeconds"},
        {R"({"unlock": {"loseGainMin": 0.5}})", "unlock.loseGainMin: must not be above"},
        {R"({"shop": {"weapon4": 1}})", "shop.weapon4: no such value"},
        {R"({"audio": {"children": 2.5}})", "audio.children: must be a whole number"},
        {R"({"generator": {"position": [0, 44]}})", "generator.position: must be a point"},
        {R"({"castle": {"position": [0, "a", 2]}})", "castle.position[1]"},
        {"{\"walker\": ", "not a JSON document: line 1, column 12"},
        // Given twice, a value (or a group) is refused rather than the first silently dropped.
        {R"({"walker": {"hp": 1000000}, "walker": {"speed": 0.08}})", "walker: given twice"},
        {R"({"walker": {"hp": 3, "hp": 4}})", "walker.hp: given twice"},
        {R"({"walker": {"// hp": "a", "// hp": "b"}})", "walker.// hp: given twice"},
        // A number JSON cannot hold is named where it stands.
        {"{\"walker\": {\n  \"hp\": NaN}}", "line 2, column 9: NaN is not a number JSON can hold"},
        {"{\"walker\": {\n  \"hp\": Infinity}}", "line 2, column 9: Infinity is not a number"},
        {"{\"walker\": {\n  \"hp\": -Infinity}}", "line 2, column 9: -Infinity is not a number"},
        {"{\"walker\": {\n  \"hp\": 1e999}}", "line 2, column 9: 1e999 is not a number"},
        {"{\"walker\": {\n  \"hp\": +2}}", "line 2, column 9: +2 is not a number"},
        // Beyond float's range, and so beyond every value's.
        {R"({"walker": {"hp": 1e300}})", "walker.hp: must be a number from 0.01 to 1000000"},
        {R"({"audio": {"children": 2.0000001}})", "audio.children: must be a whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string bad = file("bad.json", c.text);
        // The argument lists are built inside the loop because they carry the path of the file
        // just written. Spelling out the type of the first element lets the rest be plain braced
        // lists.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"autoplay", "--levels", "1", "--values", bad},
              {"script", "-", "--in-memory", "--values", bad},
              {"balance", "--players", "1", "--levels", "1", "--values", bad, "--out",
               (dir.path() / "out").string()},
              {"values", "--values", bad},
              // Refused before a window opens or the headless fallback says anything.
              {"play", "--in-memory", "--values", bad}}) {
            // Every command is handed the same state request. A script run that got past the bad
            // values would have something to answer, and the check for empty output below would
            // catch it.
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
    // value() with a default yields an empty string when the reply has no error, so a wrongly
    // accepted start fails this check instead of throwing.
    EXPECT_NE(replies[0].value("error", "").find("walker.hp"), std::string::npos) << replies[0];
}

TEST_F(Values, AValueChangesTheGame) {
    // 1000 is within the allowed range for hp, so the file is accepted and the outcome is decided
    // by play. The same level is won with the game's own values, which ties the loss to the two
    // changed numbers.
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
    // Compared as a double: a float 1.7 widened on writing would be 1.7000000476837158 and would
    // not be equal.
    EXPECT_EQ(start["values"]["generator"]["enemyGenRate"], 1.7);
    EXPECT_EQ(start["values"]["walker"]["hp"], 2) << "all the values, not only those changed";
    // The replay needs no --values: the recording's own are used, whatever is given.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"script", recording},
          {"script", recording, "--values", file("other.json", R"({"brute": {"hp": 9}})")}}) {
        e2e::RunResult replay = e2e::run(args);
        ASSERT_EQ(replay.exitCode, 0) << replay.err;
        const std::vector<std::string> out = replay.outLines();
        // A replay answers each recorded line with one line, the start line included. The last
        // recorded line holds the expected final reply under "expect", which is compared with the
        // last answer. In the second run, brute hp 9 on the command line must leave that reply
        // unchanged.
        ASSERT_EQ(out.size(), lines.size());
        EXPECT_EQ(json::parse(out.back()), json::parse(lines.back())["expect"]);
    }
    // A recording made with the game's own values reads as it always has.
    const std::string plain = (dir.path() / "plain.jsonl").string();
    ASSERT_EQ(e2e::run({"autoplay", "--levels", "1", "--record", plain}).exitCode, 0);
    EXPECT_FALSE(json::parse(e2e::readLines(plain).front()).contains("values"));
}

// The range a printed reason ends with, "(0.1 to 10)".
std::pair<double, double> printedRange(const std::string& reason) {
    // Searching from the end finds the closing range even if the reason has earlier brackets or an
    // earlier " to ". For "(0.1 to 10)" the first piece is "0.1" and the second is "10)", where
    // stod stops at the bracket.
    const auto open = reason.rfind('('), to = reason.rfind(" to ");
    EXPECT_NE(open, std::string::npos) << reason;
    EXPECT_NE(to, std::string::npos) << reason;
    // EXPECT records a failure but carries on, and ASSERT cannot be used in a function that
    // returns a value. Leaving here keeps npos out of the substr arithmetic below.
    if (open == std::string::npos || to == std::string::npos) return {0, 0};
    return {std::stod(reason.substr(open + 1, to - open - 1)), std::stod(reason.substr(to + 4))};
}

TEST_F(Values, EveryValueTakesBothEndsOfItsPrintedRange) {
    e2e::RunResult printed = e2e::run({"values"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    const json own = json::parse(printed.out);
    // All the values move to the same end together, so the printed ranges must also agree with the
    // rules between values: at either end, for instance, enemyGenRate may not exceed maxGenRate.
    for (const bool top : {false, true}) {
        SCOPED_TRACE(top ? "the upper ends" : "the lower ends");
        // Every value at the end its reason prints, as a person would write it from the text.
        json ends = json::object();
        for (auto g = own.begin(); g != own.end(); ++g)
            for (auto m = g->begin(); m != g->end(); ++m) {
                if (m.key().starts_with("//")) continue;
                const auto [low, high] = printedRange((*g)["// " + m.key()].get<std::string>());
                // The end is a double even for whole-number values, so 100 is written to the file
                // as 100.0 and has to be accepted in that form.
                const double end = top ? high : low;
                ends[g.key()][m.key()] = m->is_array() ? json::array({end, end, end}) : json(end);
            }
        const std::string path = file("ends.json", ends.dump(2));
        e2e::RunResult r = e2e::run({"values", "--values", path});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const json back = json::parse(r.out);
        // Walks the values that were written, not the printed document, so the reasons in the
        // output are not compared. JSON numbers compare by value, so 100 equals 100.0.
        for (auto g = ends.begin(); g != ends.end(); ++g)
            for (auto m = g->begin(); m != g->end(); ++m)
                EXPECT_EQ(back[g.key()][m.key()], *m) << g.key() << "." << m.key();
    }
}

TEST_F(Values, OnlyARegularFileOfAtMostAMebibyteIsRead) {
    const std::string fifo = (dir.path() / "values.fifo").string();
    // Nothing ever opens the writing end, so a command that simply opened this pipe for reading
    // would block instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (dir.path() / "values.d").string();
    // The file is 1,048,579 bytes: 1,048,577 blanks and the two braces.
    std::filesystem::create_directory(folder);
    // A document padded past 1 MiB with blanks is still JSON, but no values document is that big.
    const std::string large = file("large.json", std::string((1 << 20) + 1, ' ') + "{}");
    struct Case {
        std::string path;
        const char* why;
    };
    const std::vector<Case> cases{{fifo, "a pipe"},
                                  {"/dev/zero", "a device"},
                                  {"/dev/urandom", "a device"},
                                  {folder, "a directory"},
                                  {large, "larger than a values document may be"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"values", "--values", c.path},
              {"autoplay", "--levels", "1", "--values", c.path}}) {
            e2e::RunResult r = e2e::run(args);
            EXPECT_EQ(r.exitCode, 2) << args[0];
            ASSERT_EQ(r.errLines().size(), 1u) << r.err;
            EXPECT_NE(r.err.find("cannot read values file " + c.path), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.why), std::string::npos) << r.err;
            // The limit is 200 MiB of peak memory. It matters most for the two devices, which
            // never reach an end of file, so reading them whole would grow without limit.
            EXPECT_LT(r.peakRssKb, 200 * 1024) << "nothing read beyond the bound";
        }
    }
    // Up to the bound a document reads as any other.
    const std::string padded =
        file("padded.json", R"({"walker": {"hp": 3}})" + std::string((1 << 20) - 21, ' '));
    e2e::RunResult r = e2e::run({"values", "--values", padded});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(json::parse(r.out)["walker"]["hp"], 3);
}

TEST_F(Values, ARefusedRunCreatesNothing) {
    const std::string bad = file("bad.json", R"({"walker": {"hp": -1}})");
    const std::string good = file("good.json", R"({"walker": {"hp": 3}})");
    const std::filesystem::path data = dir.path() / "data", report = dir.path() / "report.csv",
                                recording = dir.path() / "run.jsonl";
    // The second and fourth runs have no bad values and are refused for the 10x10 screen, so every
    // option must be checked before any output is created, not just the values file.
    const std::vector<std::vector<std::string>> refused{
        {"autoplay", "--levels", "1", "--data-dir", data.string(), "--values", bad, "--report",
         report.string(), "--record", recording.string()},
        {"autoplay", "--levels", "1", "--data-dir", data.string(), "--values", good, "--screen",
         "10x10", "--report", report.string(), "--record", recording.string()},
        {"script", "-", "--data-dir", data.string(), "--values", bad, "--record",
         recording.string()},
        {"script", "-", "--data-dir", data.string(), "--screen", "10x10", "--record",
         recording.string()},
        {"play", "--data-dir", data.string(), "--values", bad}};
    // The runs share the same output paths with no clean-up between them, so something created by
    // one run also fails the checks of those after it.
    for (const std::vector<std::string>& args : refused) {
        SCOPED_TRACE(args[0] + " " + args[args.size() - 1]);
        e2e::RunResult r = e2e::run(args, "{\"do\":\"state\"}\n");
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(r.errLines().size(), 1u) << r.err;
        EXPECT_FALSE(std::filesystem::exists(data)) << "the data directory was made";
        EXPECT_FALSE(std::filesystem::exists(report)) << "the report was made";
        EXPECT_FALSE(std::filesystem::exists(recording)) << "the recording was made";
    }
}

TEST_F(Values, ControlCharactersInANameOrAKeyArePrintedEscaped) {
    // The name holds a real escape byte, starting the terminal sequence that clears the screen,
    // and a real newline.
    const std::string escName = (dir.path() / "odd\x1b[2Jname\nline.json").string();
    std::ofstream(escName) << R"({"walker": {"hp": -1}})";
    // Here the file holds the JSON escapes as text, and the control characters appear only once
    // the parser has decoded the key.
    const std::string escKey = file("key.json", "{\"walker\": {\"h\\u001bp\\nq\": 1}}");
    struct Case {
        std::string path;
        std::string shown;
    };
    // The three cases put control characters in the name of a file that is read, in a key inside a
    // file, and in the name of a file that does not exist. The doubled backslashes mean the
    // printed line must show the escape as visible text.
    for (const Case& c :
         {Case{escName, "odd\\u001b[2Jname\\nline.json: walker.hp: must be"},
          Case{escKey, "key.json: walker.h\\u001bp\\nq: no such value"},
          Case{(dir.path() / "missing\x07.json").string(), "missing\\u0007.json"}}) {
        e2e::RunResult r = e2e::run({"values", "--values", c.path});
        EXPECT_EQ(r.exitCode, 2);
        // A newline printed raw from the name or the key would split the message, so this count
        // checks its escaping too.
        ASSERT_EQ(r.errLines().size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
    }
}

}  // namespace

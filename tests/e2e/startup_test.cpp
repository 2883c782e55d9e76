// A command's start-up through the executable: each command reads its values file once, play in a
// window too; a refused run says its first fault in one line and makes nothing; a run refused at
// the lock writes over no report or recording; a replay of a game with ads takes the key from
// --ad-key-file; a recorded play whose screenshot fails ends cleanly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../support/file_bytes.h"
#include "run_chromakeep.h"

namespace {

namespace fs = std::filesystem;
using ck::test::readBytes;

// What a window run needs beside its display: silent sound, and in the sanitizer build no leak
// report for the display's own libraries (as the window tests do).
const e2e::EnvChanges kWindowEnv{{"SDL_AUDIODRIVER", std::string("dummy")},
                                 {"ASAN_OPTIONS", std::string("detect_leaks=0:abort_on_error=1")}};
// An entry without a value takes the variable out of the command's environment, so play finds
// neither an X11 nor a Wayland display, even when the tests themselves run under one.
const e2e::EnvChanges kNoDisplay{{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};

// GoogleTest builds a new fixture for each test, so the files, open counts and listings of one
// test never mix with those of another.
class Startup : public ::testing::Test {
protected:
    // The stream is a temporary, closed at the end of its statement, so the whole text is on disk
    // before the path is returned. Binary mode keeps the bytes exactly as given.
    fs::path file(const std::string& name, const std::string& text) {
        const fs::path path = dir.path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Names at any depth, relative to the directory. Two listings compare equal whatever order the
    // file system gives them in; a change to a file's contents alone does not show.
    std::set<std::string> everything() const {
        std::set<std::string> names;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir.path()))
            names.insert(fs::relative(e.path(), dir.path()).string());
        return names;
    }
    // How often the run of `args` opened `counted`.
    int opensOf(const fs::path& counted, const std::vector<std::string>& args,
                e2e::EnvChanges env = {}) {
        const fs::path count = dir.path() / "opens";
        // The same count file serves every call in a test, so an earlier run's lines must go
        // first. Removing a file that is not there is no error.
        fs::remove(count);
        // LD_PRELOAD has the dynamic loader bring the counting library in ahead of the others.
        // `env` is a copy, so the shared constants passed in stay as they are.
        env["LD_PRELOAD"] = std::string(CK_COUNT_OPENS);
        env["CK_COUNT_OPENS_OF"] = counted.string();
        env["CK_COUNT_OPENS_TO"] = count.string();
        const e2e::RunResult r = e2e::run(args, "{\"do\":\"state\"}\n", env);
        EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
        return static_cast<int>(e2e::readLines(count).size());
    }
    e2e::TempDir dir;
};

// The count must be exactly 1: 0 would mean the command never looked at its values file, 2 that a
// later step of the start-up opened it again.
TEST_F(Startup, EachCommandReadsItsValuesFileOnce) {
    const fs::path values = file("values.json", R"({"walker": {"hp": 3}})");
    const std::string v = values.string();
    const std::vector<std::vector<std::string>> commands{
        {"autoplay", "--levels", "1", "--values", v},
        {"script", "-", "--in-memory", "--values", v},
        // Without a display: the built-in player plays instead, on the same start-up.
        {"play", "--in-memory", "--values", v},
        {"values", "--values", v},
        {"balance", "--players", "1", "--levels", "1", "--values", v, "--out",
         (dir.path() / "out").string()},
    };
    for (const std::vector<std::string>& args : commands)
        EXPECT_EQ(opensOf(values, args, kNoDisplay), 1) << args[0];
}

TEST_F(Startup, PlayInAWindowReadsItsValuesFileOnce) {
    if (!e2e::haveDisplay()) GTEST_SKIP() << "no display (make test runs this under xvfb-run)";
    const fs::path values = file("values.json", R"({"walker": {"hp": 3}})");
    EXPECT_EQ(opensOf(values,
                      {"play", "--in-memory", "--frames", "2", "--screen", "360x640", "--values",
                       values.string()},
                      kWindowEnv),
              1);
}

TEST_F(Startup, ARefusedRunSaysItsFirstFaultInOneLineAndMakesNothing) {
    const std::string bad = file("bad.json", R"({"walker": {"hp": -1}})").string();
    const fs::path plain = file("plain", "x");
    // A path below a regular file cannot be created by anyone, root included, where a read-only
    // directory would not stop root.
    const std::string unmakable = (plain / "save").string();
    const std::string report = (dir.path() / "report.csv").string(),
                      recording = (dir.path() / "run.jsonl").string();
    const std::string badValues = "bad.json: walker.hp: must be a number",
                      badDir = "cannot create data directory " + unmakable + ": Not a directory";
    struct Case {
        std::vector<std::string> args;
        std::string said;
    };
    // The order of the checks shows in the pairs: with bad values and an unmakable directory
    // together the values are named, and the directory is named only once the values are good.
    const std::vector<Case> cases{
        {{"autoplay", "--levels", "1", "--values", bad, "--data-dir", unmakable, "--report", report,
          "--record", recording},
         badValues},
        {{"autoplay", "--levels", "1", "--data-dir", unmakable, "--report", report, "--record",
          recording},
         badDir},
        {{"script", "-", "--values", bad, "--data-dir", unmakable, "--record", recording},
         badValues},
        {{"script", "-", "--data-dir", unmakable, "--record", recording}, badDir},
        {{"play", "--values", bad, "--data-dir", unmakable}, badValues},
        // Without a display, refused before the built-in player is announced.
        {{"play", "--data-dir", unmakable}, badDir},
        {{"play", "--in-memory", "--ad-key-file", (dir.path() / "no-key").string()},
         "cannot read --ad-key-file"},
    };
    // Taken after bad.json and plain are written, so any name added later, such as report.csv or
    // run.jsonl, comes from a refused run.
    const std::set<std::string> before = everything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.said);
        // The script cases have a command waiting on their input, so empty output shows that they
        // stopped before answering it.
        const e2e::RunResult r = e2e::run(c.args, "{\"do\":\"state\"}\n", kNoDisplay);
        EXPECT_EQ(r.exitCode, 2);
        ASSERT_EQ(r.errLines().size(), 1u) << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(everything(), before);
    }
}

TEST_F(Startup, ARunRefusedAtTheLockWritesOverNoReportOrRecording) {
    const fs::path data = dir.path() / "save";
    e2e::Conversation game({"script", "-", "--data-dir", data.string()});
    // The reply shows that the first game is up and holds the lock. Without waiting for it,
    // autoplay could get there first and not be refused.
    ASSERT_EQ(game.ask(R"({"do":"frames","n":1})").value_or(""), R"({"ok":true})");
    const fs::path report = file("report.csv", "the last run's report\n"),
                   recording = file("run.jsonl", "the last run's recording\n");
    const e2e::RunResult r =
        e2e::run({"autoplay", "--levels", "1", "--data-dir", data.string(), "--report",
                  report.string(), "--record", recording.string()});
    // A lock held by another game gives 1, while the faults in the test above give 2.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("is in use by process " + std::to_string(game.pid())), std::string::npos)
        << r.err;
    EXPECT_EQ(readBytes(report), "the last run's report\n");
    EXPECT_EQ(readBytes(recording), "the last run's recording\n");
    // The first game ends only after the files are checked, so it holds the lock for the whole of
    // the refused run.
    EXPECT_EQ(game.finish(), 0);
}

TEST_F(Startup, AReplayOfAGameWithAdsTakesTheKeyFromAKeyFile) {
    // A key in the tester's own environment would let the keyless replay below succeed, so it is
    // taken out of all three runs.
    const e2e::EnvChanges noKey{{"CHROMAKEEP_AD_KEY", std::nullopt}};
    const std::string key = file("key", std::string(48, 'a') + "\n").string();
    const std::string recording = (dir.path() / "run.jsonl").string();
    const e2e::RunResult made = e2e::run(
        {"autoplay", "--levels", "1", "--ad-key-file", key, "--record", recording}, {}, noKey);
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // Without ads in the recording, a replay would need no key and the two runs below would prove
    // nothing.
    ASSERT_NE(readBytes(recording).find("\"ads\":true"), std::string::npos);
    const e2e::RunResult replay = e2e::run({"script", recording, "--ad-key-file", key}, {}, noKey);
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    const e2e::RunResult keyless = e2e::run({"script", recording}, {}, noKey);
    EXPECT_EQ(keyless.exitCode, 1);
    EXPECT_NE(keyless.err.find("the recorded game had ads on"), std::string::npos) << keyless.err;
}

TEST_F(Startup, ARecordedPlayWhoseScreenshotFailsEndsWithTheReason) {
    if (!e2e::haveDisplay()) GTEST_SKIP() << "no display (make test runs this under xvfb-run)";
    const fs::path recording = dir.path() / "run.jsonl";
    // Neither parent directory exists, so the screenshot cannot be written, while the recording
    // beside them can.
    const std::string shot = (dir.path() / "no" / "such" / "shot.png").string();
    const e2e::RunResult r = e2e::run({"play", "--in-memory", "--screen", "360x640", "--frames",
                                       "2", "--record", recording.string(), "--screenshot", shot},
                                      {}, kWindowEnv);
    // The recording lets go of the game before the game goes: no crash on the way out.
    EXPECT_EQ(r.exitCode, 2) << r.err;
    ASSERT_FALSE(r.errLines().empty());
    // Only the last line is held to the reason, since a window run may print others before it. A
    // match at position 0 means the line starts with this text.
    EXPECT_EQ(r.errLines().back().rfind("chromakeep: cannot write screenshot " + shot, 0), 0u)
        << r.err;
    const std::vector<std::string> lines = e2e::readLines(recording);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("\"do\":\"start\""), std::string::npos) << lines[0];
}

}  // namespace

// Recordings through the executable: an autoplay run and a scripted window session, each written
// with --record, replay headless to the very same state text; a line edited, dropped or added by
// hand is refused with its number; a replay that ends elsewhere says where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"

using nlohmann::json;

namespace {

using e2e::haveDisplay;
using e2e::readLines;

void writeLines(const std::string& file, const std::vector<std::string>& lines) {
    std::ofstream out(file, std::ios::trunc);
    for (const auto& line : lines) out << line << '\n';
}

// The state the recording says its session ended in, as the text a state reply would be.
std::string recordedEnd(const std::vector<std::string>& recording) {
    json last = json::parse(recording.back());
    EXPECT_EQ(last["do"], "state");
    return last.at("expect").dump(-1, ' ', false, json::error_handler_t::replace);
}

// Replays `file` headless and expects it to follow its recording to the recorded end.
void expectReplayMatches(const std::string& file, const std::vector<std::string>& extraArgs = {}) {
    std::vector<std::string> lines = readLines(file);
    ASSERT_GE(lines.size(), 3u);
    std::vector<std::string> args{"script", file};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    e2e::RunResult replay = e2e::run(args);
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    std::vector<std::string> out = replay.outLines();
    ASSERT_EQ(out.size(), lines.size());
    for (const auto& reply : out) ASSERT_EQ(reply.find("\"error\""), std::string::npos) << reply;
    EXPECT_EQ(out.back(), recordedEnd(lines));
}

TEST(Recording, AutoplayRunReplaysHeadlessToTheSameStateWhateverTheSave) {
    e2e::TempDir dir;
    // A save with progress in it: the recording must carry it, as the replay starts from none.
    ASSERT_EQ(e2e::run({"autoplay", "--levels", "1", "--data-dir", dir.str()}).exitCode, 0);
    const std::string file = (dir.path() / "autoplay.jsonl").string();
    const std::string levels = e2e::quick() ? "1" : "2";
    e2e::RunResult rec = e2e::run(
        {"autoplay", "--levels", levels, "--seed", "9", "--data-dir", dir.str(), "--record", file});
    ASSERT_EQ(rec.exitCode, 0) << rec.err;

    std::vector<std::string> lines = readLines(file);
    ASSERT_GE(lines.size(), 3u);
    json start = json::parse(lines.front());
    EXPECT_EQ(start["do"], "start");
    EXPECT_EQ(start["seed"], 9);
    EXPECT_TRUE(start["records"].contains("GameData")) << lines.front();
    EXPECT_FALSE(start.contains("window")) << "a headless game says nothing of a window";
    json end = json::parse(recordedEnd(lines));
    EXPECT_GE(end["level"]["number"].get<int>(), 2);

    // Replayed in memory, and again next to a different save: the same end both times.
    expectReplayMatches(file, {"--in-memory"});
    e2e::TempDir other;
    expectReplayMatches(file, {"--data-dir", other.str(), "--seed", "4"});
}

TEST(Recording, ScriptedWindowSessionReplaysHeadlessAndInTheWindow) {
    if (!haveDisplay()) GTEST_SKIP() << "no display (make test runs this under xvfb-run)";
    e2e::TempDir dir;
    const std::string script = (dir.path() / "session.jsonl").string();
    const std::string file = (dir.path() / "window.jsonl").string();
    writeLines(script, {R"({"do":"tap","button":"Play"})", R"({"do":"seconds","t":4})",
                        R"({"do":"press","at":[180,300]})", R"({"do":"frames","n":40})",
                        R"({"do":"move","at":[200,260]})", R"({"do":"frames","n":20})",
                        R"({"do":"release"})", R"({"do":"state"})", R"({"do":"frames","n":10})"});
    const e2e::EnvChanges env{{"SDL_AUDIODRIVER", std::string("dummy")},
                              {"ASAN_OPTIONS", std::string("detect_leaks=0:abort_on_error=1")}};
    e2e::RunResult rec = e2e::run({"play", "--in-memory", "--seed", "3", "--script", script,
                                   "--frames", "15", "--record", file},
                                  {}, env);
    ASSERT_EQ(rec.exitCode, 0) << rec.err;
    std::vector<std::string> lines = readLines(file);
    ASSERT_GE(lines.size(), 3u);
    // A game drawn in a window showed what only a window shows (the interstitial card), and so
    // does its replay.
    EXPECT_EQ(json::parse(lines[0])["window"], true) << lines[0];
    // The window's size became the game's screen before the first frame.
    bool resized = false;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        json line = json::parse(lines[i]);
        if (line["do"] == "frames") break;
        if (line["do"] == "screen") resized = line["size"] == json::array({540, 960});
    }
    EXPECT_TRUE(resized) << lines[1];
    json end = json::parse(recordedEnd(lines));
    EXPECT_TRUE(end["playTime"]);
    EXPECT_GT(end["frame"].get<int>(), 15 + 60 * 4);

    expectReplayMatches(file);

    // Watched in the window: the last script reply is the recorded end state.
    e2e::RunResult watch =
        e2e::run({"play", "--in-memory", "--script", file, "--frames", "1"}, {}, env);
    ASSERT_EQ(watch.exitCode, 0) << watch.err;
    ASSERT_EQ(watch.outLines().size(), lines.size());
    EXPECT_EQ(watch.outLines().back(), recordedEnd(lines));
}

TEST(Recording, AScriptWithStateLinesReplaysEveryReply) {
    e2e::TempDir dir;
    const std::string file = (dir.path() / "script.jsonl").string();
    const std::vector<json> commands{{{"do", "tap"}, {"button", "Play"}},
                                     {{"do", "seconds"}, {"t", 3}},
                                     {{"do", "press"}, {"world", {0, 0, 30}}},
                                     {{"do", "seconds"}, {"t", 2}},
                                     {{"do", "state"}},
                                     {{"do", "release"}},
                                     {{"do", "dt"}, {"seconds", 0.02}},
                                     {{"do", "press"}, {"world", {0, 0, 30}}},
                                     {{"do", "seconds"}, {"t", 1}},
                                     {{"do", "cancel"}},
                                     {{"do", "until"}, {"panel", "result"}, {"max_seconds", 200}},
                                     {{"do", "state"}}};
    e2e::RunResult raw;
    std::vector<json> original = e2e::runScript(commands, {"--in-memory", "--record", file}, &raw);
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    ASSERT_EQ(original.size(), commands.size());

    e2e::RunResult replay = e2e::run({"script", file});
    ASSERT_EQ(replay.exitCode, 0) << replay.err;
    // Both state replies come back as they were, the log lines of each included.
    std::vector<std::string> out = replay.outLines();
    std::vector<std::string> states;
    for (const auto& line : out)
        if (line.rfind("{\"ammo\"", 0) == 0) states.push_back(line);
    ASSERT_EQ(states.size(), 3u);  // the two of the script and the final one
    EXPECT_EQ(json::parse(states[0]), original[4]);
    EXPECT_EQ(json::parse(states[1]), original[11]);
    EXPECT_EQ(states[2], recordedEnd(readLines(file)));
    // The hold taken away is kept as one, not as a release.
    const std::vector<std::string> recorded = readLines(file);
    EXPECT_EQ(std::count_if(recorded.begin(), recorded.end(),
                            [](const std::string& l) { return json::parse(l)["do"] == "cancel"; }),
              1);
}

// A script read from a pipe (here the child's standard input) cannot be wound back: the lines
// read ahead to find a recording's screen must still be run, for a recording and for a plain
// script alike.
TEST(Recording, AScriptFromAPipeIsWatchedInTheWindowLineByLine) {
    if (!haveDisplay()) GTEST_SKIP() << "no display (make test runs this under xvfb-run)";
    const e2e::EnvChanges env{{"SDL_AUDIODRIVER", std::string("dummy")},
                              {"ASAN_OPTIONS", std::string("detect_leaks=0:abort_on_error=1")}};
    e2e::TempDir dir;
    const std::string file = (dir.path() / "piped.jsonl").string();
    e2e::RunResult raw;
    e2e::runScript({{{"do", "tap"}, {"button", "Play"}},
                    {{"do", "seconds"}, {"t", 2}},
                    {{"do", "press"}, {"world", {0, 0, 30}}},
                    {{"do", "seconds"}, {"t", 1}},
                    {{"do", "release"}},
                    {{"do", "state"}}},
                   {"--in-memory", "--screen", "360x640", "--record", file}, &raw);
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    const std::vector<std::string> lines = readLines(file);
    ASSERT_GE(lines.size(), 3u);
    std::string recording;
    for (const auto& line : lines) recording += line + "\n";

    e2e::RunResult watch = e2e::run(
        {"play", "--in-memory", "--script", "/dev/stdin", "--frames", "1"}, recording, env);
    ASSERT_EQ(watch.exitCode, 0) << watch.err;
    const std::vector<std::string> out = watch.outLines();
    ASSERT_EQ(out.size(), lines.size()) << watch.err;
    for (const auto& reply : out) EXPECT_EQ(reply.find("\"error\""), std::string::npos) << reply;
    EXPECT_EQ(out.back(), recordedEnd(lines));
    EXPECT_EQ(json::parse(out.back())["screen"], json::array({360, 640}));

    // A plain script: its first line, read to see whether it starts a recording, is run too.
    const std::string script = R"({"do":"tap","button":"Play"}
{"do":"frames","n":5}
{"do":"state"}
)";
    e2e::RunResult plain =
        e2e::run({"play", "--in-memory", "--seed", "2", "--script", "/dev/stdin", "--frames", "1"},
                 script, env);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const std::vector<std::string> replies = plain.outLines();
    ASSERT_EQ(replies.size(), 3u) << plain.out;
    EXPECT_EQ(json::parse(replies[0]), json({{"ok", true}}));
    EXPECT_EQ(json::parse(replies[2])["playTime"], true) << replies[2];
}

TEST(Recording, LinesChangedByHandAreRefusedByNumber) {
    e2e::TempDir dir;
    const std::string file = (dir.path() / "rec.jsonl").string();
    ASSERT_EQ(e2e::run({"autoplay", "--levels", "1", "--record", file}).exitCode, 0);
    const std::vector<std::string> lines = readLines(file);
    ASSERT_GT(lines.size(), 20u);
    // Line 3 onwards: a frames line, to change its count.
    std::size_t framesLine = 0;
    for (std::size_t i = 2; i < lines.size() && !framesLine; ++i)
        if (lines[i].find("\"frames\"") != std::string::npos) framesLine = i;
    ASSERT_NE(framesLine, 0u);
    json changed = json::parse(lines[framesLine]);
    changed["n"] = changed["n"].get<int>() + 1;

    struct Case {
        const char* what;
        std::vector<std::string> edited;
        std::size_t line;  // counted from 1
        const char* says;
    };
    std::vector<Case> cases;
    {
        auto e = lines;
        e[framesLine] = changed.dump();
        cases.push_back({"a count changed", e, framesLine + 1, "not as recorded"});
    }
    {
        auto e = lines;
        e.erase(e.begin() + 5);
        cases.push_back({"a line removed", e, 6, "not as recorded"});
    }
    {
        auto e = lines;
        e.insert(e.end() - 1, R"({"do":"tap","button":"Pause"})");
        cases.push_back({"a line added", e, lines.size(), "no check"});
    }
    {
        auto e = lines;
        e[2] = "{\"do\":\"frames\",";
        cases.push_back({"a line cut short", e, 3, "not a JSON line"});
    }
    json seedChanged = json::parse(lines[0]);
    seedChanged["seed"] = seedChanged["seed"].get<int>() + 1;
    {
        auto e = lines;
        e[0] = seedChanged.dump();
        cases.push_back({"the start line changed", e, 1, "not as recorded"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string edited = (dir.path() / "edited.jsonl").string();
        writeLines(edited, c.edited);
        e2e::RunResult r = e2e::run({"script", edited});
        EXPECT_EQ(r.exitCode, 1);
        const std::string name = "line " + std::to_string(c.line) + ": ";
        bool named = false;
        for (const auto& reply : r.outLines()) {
            json j = json::parse(reply);
            if (!j.contains("error")) continue;
            // The first error is the edited line's, by number.
            EXPECT_EQ(j["line"], c.line) << reply;
            EXPECT_EQ(j["error"].get<std::string>().rfind(name, 0), 0u) << reply;
            EXPECT_NE(j["error"].get<std::string>().find(c.says), std::string::npos) << reply;
            named = true;
            break;
        }
        EXPECT_TRUE(named) << r.out;
        ASSERT_EQ(r.errLines().size(), 1u) << r.err;
        EXPECT_NE(r.errLines()[0].find(name), std::string::npos) << r.err;
    }

    // A recording whose start line is refused plays nothing on the save the run opened.
    auto e = lines;
    e[0] = seedChanged.dump();
    const std::string edited = (dir.path() / "edited.jsonl").string();
    writeLines(edited, e);
    e2e::TempDir save;
    e2e::RunResult r = e2e::run({"script", edited, "--data-dir", save.str()});
    EXPECT_EQ(r.exitCode, 1);
    std::vector<std::string> out = r.outLines();
    ASSERT_EQ(out.size(), lines.size());
    for (std::size_t i = 1; i < out.size(); ++i)
        ASSERT_NE(out[i].find("not run"), std::string::npos) << out[i];
    EXPECT_EQ(e2e::run({"prefs", "list", "--data-dir", save.str()}).out, "");
}

TEST(Recording, AReplayEndingElsewhereSaysWhere) {
    e2e::TempDir dir;
    const std::string file = (dir.path() / "rec.jsonl").string();
    ASSERT_EQ(e2e::run({"autoplay", "--levels", "1", "--record", file}).exitCode, 0);
    // Without its checks the file is a plain scenario; its end state is then claimed wrongly.
    std::vector<std::string> lines = readLines(file);
    for (auto& line : lines) {
        json j = json::parse(line);
        j.erase("check");
        line = j.dump();
    }
    json last = json::parse(lines.back());
    const int coins = last["expect"]["coins"].get<int>();
    last["expect"]["coins"] = coins + 7;
    lines.back() = last.dump();
    writeLines(file, lines);

    e2e::RunResult r = e2e::run({"script", file});
    EXPECT_EQ(r.exitCode, 1);
    json reply = json::parse(r.outLines().back());
    ASSERT_TRUE(reply.contains("error")) << r.outLines().back();
    EXPECT_NE(
        reply["error"].get<std::string>().find("at /coins: recorded " + std::to_string(coins + 7) +
                                               ", replayed " + std::to_string(coins)),
        std::string::npos)
        << reply["error"];
    EXPECT_EQ(reply["state"]["coins"], coins);
    EXPECT_EQ(r.errLines().size(), 1u) << r.err;
}

}  // namespace

namespace {

TEST(Recording, AStartLineSaysWhetherTheGameHadAWindowAsTrueOrFalse) {
    auto replies = e2e::runScript({{{"do", "start"}, {"window", "yes"}},
                                   {{"do", "start"}, {"window", true}},
                                   {{"do", "tap"}, {"button", "Play"}}});
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0]["error"], "\"window\" must be true or false");
    EXPECT_EQ(replies[1], json({{"ok", true}}));
    EXPECT_EQ(replies[2], json({{"ok", true}}));
}

}  // namespace

// The player's settings through the executable: the "Settings" record read and written with
// chromakeep prefs around the game's settings screen, and a scripted level that plays exactly the
// same with every cue and sound on as with all of them off (headless, and drawn in a window with a
// sound device).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"

using nlohmann::json;

namespace {

using e2e::haveDisplay;

json cmd(const std::string& what) {
    return {{"do", what}};
}
json tap(const std::string& button) {
    return {{"do", "tap"}, {"button", button}};
}

std::string prefsGet(const std::string& key, const std::string& dir) {
    e2e::RunResult r = e2e::run({"prefs", "get", key, "--data-dir", dir});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

TEST(SettingsPrefs, SetWithPrefsChangedOnTheSettingsScreenAndReadBackWithPrefs) {
    e2e::TempDir dir;
    const std::string d = dir.str();
    ASSERT_EQ(e2e::run({"prefs", "set", "Settings", R"({"sound":0,"volume":30})", "--data-dir", d})
                  .exitCode,
              0);
    auto replies = e2e::runScript({{{"do", "frames"}, {"n", 1}},
                                   tap("Settings"),
                                   tap("VolumeUp"),
                                   tap("SoundToggle"),
                                   tap("DamageNumbersToggle"),
                                   tap("SettingsBack"),
                                   cmd("state")},
                                  {"--data-dir", d});
    ASSERT_EQ(replies.size(), 7u);
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(replies[i], json({{"ok", true}})) << i;
    EXPECT_FALSE(replies[6]["panels"]["settings"]);
    EXPECT_TRUE(replies[6]["panels"]["menu"]);
    EXPECT_EQ(prefsGet("Settings", d),
              "{\"sound\":1,\"volume\":40,\"colourCue\":1,\"damageNumbers\":1,\"hints\":1,"
              "\"hintStep\":0,\"reducedMotion\":0,\"vibration\":1,\"difficulty\":0}\n");
}

TEST(SettingsPrefs, ABadRecordGivesTheDefaultsAndIsKeptAside) {
    e2e::TempDir dir;
    const std::string d = dir.str();
    ASSERT_EQ(e2e::run({"prefs", "set", "Settings", "{\"volume\":\"loud\"", "--data-dir", d}).exitCode,
              0);
    auto replies = e2e::runScript(
        {{{"do", "frames"}, {"n", 1}}, tap("Settings"), tap("VolumeDown"), cmd("state")},
        {"--data-dir", d});
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[2], json({{"ok", true}}));
    EXPECT_TRUE(replies[3]["panels"]["settings"]);
    // One clear line in the log, naming the record and what is used instead.
    bool warned = false;
    for (const json& line : replies[3]["log"])
        warned = warned || line.get<std::string>().find("Settings") != std::string::npos;
    EXPECT_TRUE(warned) << replies[3]["log"].dump();
    EXPECT_EQ(prefsGet("Settings", d),
              "{\"sound\":1,\"volume\":70,\"colourCue\":1,\"damageNumbers\":0,\"hints\":1,"
              "\"hintStep\":0,\"reducedMotion\":0,\"vibration\":1,\"difficulty\":0}\n");
    EXPECT_EQ(prefsGet("Settings.unreadable", d), "{\"volume\":\"loud\"\n");
}

// A level played to its end by a simple player that answers each state: it aims at the nearest
// live enemy of the ammunition's colour (a little ahead of it) and lets go, flipping the colour,
// when there is none. Every reply of the run, in order; the game decides the same way each run only
// if it plays the same. `commands`, when given, receives what was sent, to replay it elsewhere.
std::vector<json> playLevel(const std::vector<std::string>& args, int maxSteps = 400,
                            std::vector<json>* commands = nullptr) {
    e2e::Conversation run(args);
    std::vector<json> replies;
    auto ask = [&](const json& command) {
        if (commands) commands->push_back(command);
        std::optional<std::string> line = run.ask(command.dump());
        EXPECT_TRUE(line.has_value()) << command.dump();
        replies.push_back(line ? json::parse(*line) : json());
        return replies.back();
    };
    ask(tap("Play"));
    bool held = false;
    for (int step = 0; step < maxSteps; ++step) {
        const json state = ask(cmd("state"));
        if (!state.is_object() || state["panels"]["result"]) break;
        const json* target = nullptr;
        for (const json& e : state["enemies"])
            if (e["alive"] && e["colour"] == state["ammo"] &&
                (!target || e["pos"][2].get<double>() < (*target)["pos"][2].get<double>()))
                target = &e;
        if (target) {
            const json& at = (*target)["pos"];
            ask({{"do", held ? "move" : "press"},
                 {"world", {at[0], 0, at[2].get<double>() - 4}}});
            held = true;
        } else if (held) {
            ask(cmd("release"));
            held = false;
        }
        if (step == 40) {  // a pause on the way
            ask(tap("Pause"));
            ask({{"do", "frames"}, {"n", 2}});
            ask(tap("Resume"));
        }
        ask({{"do", "seconds"}, {"t", 0.25}});
    }
    // The stored settings are the one thing that differs on purpose.
    json prefs = ask(cmd("prefs"));
    if (prefs.contains("prefs")) replies.back()["prefs"].erase("Settings");
    EXPECT_EQ(run.finish(), 0);
    return replies;
}

constexpr const char* kAllOn =
    R"({"sound":1,"volume":100,"colourCue":1,"damageNumbers":1,"hints":1,"reducedMotion":1,)"
    R"("vibration":1})";
constexpr const char* kAllOff =
    R"({"sound":0,"volume":0,"colourCue":0,"damageNumbers":0,"hints":0,"reducedMotion":0,)"
    R"("vibration":0})";

// The first-play hint is the one label that differs on purpose: taken out of each state, after
// counting the states that showed one.
int takeOutHints(std::vector<json>& replies) {
    int shown = 0;
    for (json& r : replies) {
        if (!r.is_object() || !r.contains("labels")) continue;
        shown += r["labels"]["Hint"]["shown"].get<bool>() ? 1 : 0;
        r["labels"].erase("Hint");
    }
    return shown;
}

// The replies of a played level with the given settings stored (none: nothing stored).
std::vector<json> playWith(const char* settings) {
    e2e::TempDir dir;
    if (settings) {
        EXPECT_EQ(
            e2e::run({"prefs", "set", "Settings", settings, "--data-dir", dir.str()}).exitCode, 0);
    }
    return playLevel({"script", "-", "--data-dir", dir.str(), "--seed", "3"});
}

TEST(SettingsPlay, AScriptedLevelGivesTheSameStateWithEverythingOnOrOff) {
    std::vector<json> on = playWith(kAllOn);
    ASSERT_GT(on.size(), 100u);
    // A first level: the hints showed with them on, never with them off.
    EXPECT_GT(takeOutHints(on), 10);
    const json& last = on[on.size() - 2];
    ASSERT_EQ(last["panels"]["result"], true) << last.dump();
    // Enemies were hit and killed, so the cues had plenty to show.
    EXPECT_GT(last["counts"]["enemyKilled"].get<int>(), 5);
    std::vector<json> off = playWith(kAllOff);
    EXPECT_EQ(takeOutHints(off), 0);
    ASSERT_EQ(off.size(), on.size());
    for (std::size_t i = 0; i < on.size(); ++i) ASSERT_EQ(off[i], on[i]) << "reply " << i;
    std::vector<json> defaults = playWith(nullptr);
    takeOutHints(defaults);
    EXPECT_EQ(defaults, on);
}

// The same in a window, where the cues are drawn and the feel sounds play on a sound device (SDL's
// dummy driver): the first fifteen seconds of the level as the player above plays it headless,
// sent to the window as a scenario file.
std::vector<json> playInWindowWith(const char* settings, const std::vector<json>& commands) {
    e2e::TempDir dir;
    EXPECT_EQ(e2e::run({"prefs", "set", "Settings", settings, "--data-dir", dir.str()}).exitCode, 0);
    const std::string file = (dir.path() / "run.jsonl").string();
    {
        std::ofstream out(file);
        for (const json& c : commands) out << c.dump() << "\n";
    }
    e2e::RunResult r = e2e::run(
        {"play", "--data-dir", dir.str(), "--seed", "3", "--screen", "270x480", "--script", file,
         "--frames", "1", "--screenshot", (dir.path() / "shot.png").string()},
        {},
        {{"SDL_AUDIODRIVER", std::string("dummy")},
         {"ASAN_OPTIONS", std::string("detect_leaks=0:abort_on_error=1")}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<json> replies;
    for (const std::string& line : r.outLines()) replies.push_back(json::parse(line));
    EXPECT_EQ(replies.size(), commands.size());
    if (!replies.empty() && replies.back().contains("prefs")) replies.back()["prefs"].erase("Settings");
    return replies;
}

TEST(SettingsPlay, InAWindowWithSoundTheStateIsTheSameWithEverythingOnOrOff) {
    if (!haveDisplay()) GTEST_SKIP() << "no display (make test provides a virtual one)";
    std::vector<json> commands;
    playLevel({"script", "-", "--in-memory", "--seed", "3"}, 60, &commands);
    std::vector<json> on = playInWindowWith(kAllOn, commands);
    ASSERT_GT(on.size(), 100u);
    EXPECT_GT(takeOutHints(on), 0);
    json last;
    for (const json& r : on)
        if (r.is_object() && r.contains("counts")) last = r;
    ASSERT_TRUE(last.is_object());
    EXPECT_GT(last["counts"]["enemyKilled"].get<int>(), 0) << last.dump();
    std::vector<json> off = playInWindowWith(kAllOff, commands);
    takeOutHints(off);
    ASSERT_EQ(off.size(), on.size());
    for (std::size_t i = 0; i < on.size(); ++i) ASSERT_EQ(off[i], on[i]) << "reply " << i;
}

}  // namespace

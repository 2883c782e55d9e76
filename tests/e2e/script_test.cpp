// chromakeep script through the executable: the state a fresh game shows, a level lost by not
// shooting, the one-reply-per-line rule, replies sent before the input ends, pointer presses
// through the camera, and an unreadable saved game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"

using nlohmann::json;

namespace {

// Builds a command that takes no arguments: cmd("state") gives {"do":"state"}. The json type turns
// a brace list of pairs with string first elements into an object, and the tests below rely on the
// same rule when they spell out commands with arguments.
json cmd(const std::string& what) {
    return {{"do", what}};
}

// Goes through at() because a missing key then throws and fails the test. The [] operator on a
// const json has no defined result for a missing key.
std::string labelText(const json& state, const char* name) {
    return state.at("labels").at(name).at("text").get<std::string>();
}

TEST(Script, FreshDataDirectoryShowsTheStartingGame) {
    e2e::TempDir dir;
    e2e::RunResult raw;
    // Replies come back in command order, so replies[0] is the state and replies[1] the saved
    // records. Both commands go to one process, so the records are those left right after
    // start-up.
    auto replies = e2e::runScript({cmd("state"), cmd("prefs")}, {"--data-dir", dir.str()}, &raw);
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    ASSERT_EQ(replies.size(), 2u);
    const json& state = replies[0];
    EXPECT_EQ(state["coins"], 10);
    EXPECT_TRUE(state["panels"]["menu"]);
    EXPECT_FALSE(state["panels"]["play"]);
    EXPECT_EQ(labelText(state, "lvlTXT"), "Level1");
    EXPECT_EQ(labelText(state, "coinTXT"), "10");
    EXPECT_EQ(labelText(state, "UpgradeFireRatePrice"), "25");
    EXPECT_EQ(labelText(state, "UpgradeCastlePrice"), "20");
    EXPECT_EQ(labelText(state, "UpgradeRagePrice"), "20");
    for (const char* name : {"UpgradeFireRatePrice", "UpgradeCastlePrice", "UpgradeRagePrice"})
        EXPECT_TRUE(state["labels"][name]["shown"]) << name;
    // Looking is not saving: nothing of the game record is written before a level ends.
    ASSERT_TRUE(replies[1].contains("prefs"));
    EXPECT_FALSE(replies[1]["prefs"].contains("GameData")) << replies[1].dump();
}

TEST(Script, StateHasEveryMemberOfTheProtocol) {
    auto replies = e2e::runScript({cmd("state")}, {"--in-memory"});
    ASSERT_EQ(replies.size(), 1u);
    const json& s = replies[0];
    // Checks presence alone, so a new member in the state passes while a removed or renamed one is
    // reported by name.
    for (const char* member :
         {"frame", "time", "screen", "playTime", "paused", "panels", "level", "counts", "coins",
          "castle", "ammo", "rage", "weapon", "tracks", "labels", "buttons", "enemies", "log"})
        EXPECT_TRUE(s.contains(member)) << member;
    for (const char* panel : {"menu", "play", "result", "shop", "message", "extraBouns"})
        EXPECT_TRUE(s["panels"].contains(panel)) << panel;
    for (const char* m : {"number", "timer", "target", "bar", "bossIsComing", "bossGenerated"})
        EXPECT_TRUE(s["level"].contains(m)) << m;
    for (const char* button : {"Play", "Continue", "Pause", "Resume", "MessageOk", "Shop",
                               "ShopBack", "Wepons", "Guns", "ShopWeapon3", "ShopCastle2"})
        EXPECT_TRUE(s["buttons"].contains(button)) << button;
    // No --screen is passed here, so this is the default size, width first.
    EXPECT_EQ(s["screen"], json::array({1080, 1920}));
    ASSERT_EQ(s["tracks"].size(), 3u);
}

TEST(Script, FloatsArePrintedAsTheirShortestForm) {
    e2e::RunResult raw;
    // The parsed replies are dropped because the subject is the printed text itself, which
    // survives only in raw.out.
    e2e::runScript({cmd("state")}, {"--in-memory"}, &raw);
    // The track steps are 32-bit floats; widened carelessly they would print 0.05000000074505806.
    EXPECT_NE(raw.out.find(R"("step":0.05)"), std::string::npos) << raw.out.substr(0, 300);
    EXPECT_NE(raw.out.find(R"("step":0.2)"), std::string::npos);
    // The search for 0.05 above would also match 0.05000000074505806, since one is a prefix of the
    // other. The absence of the run of zeros is what tells the short form from the widened one.
    EXPECT_EQ(raw.out.find("0.0500000"), std::string::npos);
}

TEST(Script, PlayingWithoutShootingLosesTheLevel) {
    e2e::TempDir dir;
    e2e::RunResult raw;
    // Reply indexes follow the commands: 0 the tap, 1 the wait for the result panel, 2 the state,
    // 3 the saved records. The state must come after the wait, as its checks are about the
    // finished level.
    auto replies = e2e::runScript({{{"do", "tap"}, {"button", "Play"}},
                                   {{"do", "until"}, {"panel", "result"}, {"max_seconds", 120}},
                                   cmd("state"),
                                   cmd("prefs")},
                                  {"--data-dir", dir.str()}, &raw);
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0], json({{"ok", true}}));
    // Compared by member and not as a whole object, because a successful "until" also reports the
    // seconds it took, which the next check reads.
    ASSERT_EQ(replies[1]["ok"], true) << replies[1].dump();
    // A player who does nothing loses level 1 in under a minute.
    EXPECT_LT(replies[1]["seconds"].get<double>(), 60.0);
    const json& state = replies[2];
    EXPECT_TRUE(state["panels"]["result"]);
    EXPECT_FALSE(state["panels"]["play"]);
    EXPECT_FALSE(state["playTime"]);
    EXPECT_EQ(labelText(state, "levelStateInResultMenu"), "Lose!");
    EXPECT_EQ(labelText(state, "coinCollectableBTN"), "0");
    EXPECT_EQ(state["counts"]["enemyKilled"], 0);
    // The lost level paid 0, so the total is still the 10 coins a fresh game starts with, and the
    // saved record below must agree with it.
    EXPECT_EQ(state["coins"], 10);
    EXPECT_EQ(state["level"]["number"], 1);
    // The level end saved the record.
    ASSERT_TRUE(replies[3]["prefs"].contains("GameData"));
    // A record's value is a string that itself holds JSON text, so it needs a second parse after
    // the reply's own.
    json saved = json::parse(replies[3]["prefs"]["GameData"].get<std::string>());
    EXPECT_EQ(saved["Coin"], 10);
    EXPECT_EQ(saved["Lvl"], 1);
}

TEST(Script, EveryLineGetsExactlyOneReplyAndBadOnesDoNotStopTheRun) {
    // One input line and whether it should be accepted; ok false means the reply must carry an
    // "error" member.
    struct Line {
        std::string text;
        bool ok;
    };
    // Order matters here. The index of a line is the index of its reply, the entry at index 15 is
    // looked up by number at the end, and "quit" has to stay last because nothing after it is
    // answered. Insert a line before the Continue tap and that number must move too.
    const std::vector<Line> lines{
        {R"({"do":"state"})", true},
        {"this is not json", false},
        {"", false},
        {"[1,2,3]", false},
        {R"({"n":3})", false},
        {R"({"do":"fly"})", false},
        {R"({"do":"frames"})", false},
        {R"({"do":"frames","n":-1})", false},
        {R"({"do":"frames","n":1.5})", false},
        {R"({"do":"dt","seconds":0})", false},
        {R"({"do":"seconds","t":"soon"})", false},
        {R"({"do":"press","at":[1]})", false},
        {R"({"do":"press"})", false},
        {R"({"do":"until","panel":"nowhere","max_seconds":1})", false},
        {R"({"do":"tap","button":"NoSuchButton"})", false},
        {R"({"do":"tap","button":"Continue"})", false},  // not shown on the menu
        {R"({"do":"frames","n":3})", true},
        {R"({"do":"dt","seconds":0.05})", true},
        {R"({"do":"seconds","t":0.1})", true},
        {R"({"do":"press","at":[540,900]})", true},
        {R"({"do":"move","at":[500,900]})", true},
        {R"({"do":"release"})", true},
        {R"({"do":"prefs"})", true},
        {R"({"do":"quit"})", true},
    };
    std::string input;
    // The empty entry becomes a bare newline, which counts as a line and must get its own reply.
    for (const Line& l : lines) input += l.text + "\n";
    input += R"({"do":"state"})"
             "\n";  // after quit: never answered
    // Uses run() with raw text because runScript() takes commands as json values and so could not
    // send lines that are not JSON.
    e2e::RunResult r = e2e::run({"script", "-", "--in-memory"}, input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> out = r.outLines();
    // The input has one line more than the table, the state after quit. A reply to it, or a
    // missing reply to a bad line, would break this equality and shift the pairing in the loop
    // below.
    ASSERT_EQ(out.size(), lines.size()) << r.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // With exceptions turned off, a bad reply gives a discarded value, so the assertion can
        // show the offending text.
        json reply = json::parse(out[i], nullptr, false);
        ASSERT_FALSE(reply.is_discarded()) << out[i];
        // Works in both directions: a good line answered with an error fails, and so does a bad
        // line that is accepted.
        EXPECT_EQ(reply.contains("error"), !lines[i].ok) << lines[i].text << " -> " << out[i];
        if (reply.contains("error")) {
            EXPECT_TRUE(reply["error"].is_string());
        }
    }
    // Reply 15 belongs to the tap on Continue, a button that exists but is hidden on the menu. The
    // text must say so, which sets it apart from the unknown button just before it.
    EXPECT_NE(out[15].find("not shown"), std::string::npos) << out[15];
}

TEST(Script, ScenarioFromAFileEndsAtTheEndOfTheFile) {
    e2e::TempDir dir;
    const std::string file = (dir.path() / "scenario.jsonl").string();
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("{\"do\":\"frames\",\"n\":2}\n{\"do\":\"state\"}", f);  // no final newline
        // Closing the file flushes it, so the child started next reads the complete script.
        std::fclose(f);
    }
    e2e::RunResult r = e2e::run({"script", file, "--in-memory"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Two replies show that the last command is run even without a newline after it. There is no
    // quit in the file, so the clean exit comes from reaching its end.
    ASSERT_EQ(r.outLines().size(), 2u);
    // The first frame runs before the first command, then two more.
    EXPECT_EQ(json::parse(r.outLines()[1])["frame"], 3);
}

TEST(Script, RepliesArriveBeforeTheNextLineIsSent) {
    // A Conversation keeps the child's input open, unlike run(), which closes it. A child that
    // held its replies back until the end of input would leave ask() waiting until its timeout,
    // and the first assertion would fail.
    e2e::Conversation talk({"script", "-", "--in-memory"});
    auto first = talk.ask(R"({"do":"state"})");
    ASSERT_TRUE(first) << "no reply while the input was still open";
    const int frame = json::parse(*first)["frame"].get<int>();
    auto ok = talk.ask(R"({"do":"frames","n":5})");
    ASSERT_TRUE(ok);
    EXPECT_EQ(json::parse(*ok), json({{"ok", true}}));
    auto second = talk.ask(R"({"do":"state"})");
    ASSERT_TRUE(second);
    // Measured against the first reply's frame, so the test depends on the five frames asked for
    // and not on where counting starts. It also shows that asking for the state runs no frame.
    EXPECT_EQ(json::parse(*second)["frame"].get<int>(), frame + 5);
    auto bye = talk.ask(R"({"do":"quit"})");
    ASSERT_TRUE(bye);
    EXPECT_EQ(talk.finish(), 0);
}

TEST(Script, PressesAtWorldPointsFireAndReleasesFlipTheColour) {
    // The states are replies 2 (before the press), 5 (while pressed) and 8 (after the release).
    // Two frames run after the press and after the release before the state is read.
    auto replies = e2e::runScript({{{"do", "tap"}, {"button", "Play"}},
                                   {{"do", "frames"}, {"n", 2}},
                                   cmd("state"),
                                   {{"do", "press"}, {"world", {0, 0, 30}}},
                                   {{"do", "frames"}, {"n", 2}},
                                   cmd("state"),
                                   cmd("release"),
                                   {{"do", "frames"}, {"n", 2}},
                                   cmd("state"),
                                   // Behind the camera: no screen point to press.
                                   {{"do", "press"}, {"world", {0, 24, -60}}}},
                                  {"--in-memory"});
    ASSERT_EQ(replies.size(), 10u);
    EXPECT_TRUE(replies[2]["playTime"]);
    EXPECT_FALSE(replies[2]["weapon"]["shooting"]);
    EXPECT_EQ(replies[3], json({{"ok", true}}));
    EXPECT_TRUE(replies[5]["weapon"]["shooting"]);
    // Pressing must leave the colour alone. Together with the check on reply 8, this pins the flip
    // to the release.
    EXPECT_EQ(replies[5]["ammo"], replies[2]["ammo"]);
    EXPECT_FALSE(replies[8]["weapon"]["shooting"]);
    EXPECT_NE(replies[8]["ammo"], replies[5]["ammo"]);
    // The castle takes the ammunition's colour, so both must have changed together.
    EXPECT_EQ(replies[8]["castle"]["colour"], replies[8]["ammo"]);
    EXPECT_TRUE(replies[9].contains("error")) << replies[9].dump();
}

TEST(Script, PauseFreezesTheGameAndResumeGoesOn) {
    // States are replies 4 and 6, both paused with 60 frames between them, and 9, after resuming.
    // One frame runs between the Pause tap and the first state, and that state is the baseline for
    // the frozen values.
    auto replies = e2e::runScript({{{"do", "tap"}, {"button", "Play"}},
                                   {{"do", "frames"}, {"n", 10}},
                                   {{"do", "tap"}, {"button", "Pause"}},
                                   {{"do", "frames"}, {"n", 1}},
                                   cmd("state"),
                                   {{"do", "frames"}, {"n", 60}},
                                   cmd("state"),
                                   {{"do", "tap"}, {"button", "Resume"}},
                                   {{"do", "frames"}, {"n", 60}},
                                   cmd("state")},
                                  {"--in-memory"});
    ASSERT_EQ(replies.size(), 10u);
    EXPECT_EQ(replies[2], json({{"ok", true}})) << replies[2].dump();
    EXPECT_TRUE(replies[4]["paused"]);
    // Game time must stand still even though 60 frames were run, so frames go on being accepted
    // during a pause without advancing the clock.
    EXPECT_EQ(replies[6]["time"], replies[4]["time"]);
    EXPECT_EQ(replies[6]["level"]["timer"], replies[4]["level"]["timer"]);
    EXPECT_EQ(replies[7], json({{"ok", true}})) << replies[7].dump();
    EXPECT_FALSE(replies[9]["paused"]);
    // The level timer counts down, so a smaller value means that play went on.
    EXPECT_LT(replies[9]["level"]["timer"].get<double>(),
              replies[6]["level"]["timer"].get<double>());
}

TEST(Script, UntilGivesUpAtItsLimit) {
    // The result panel cannot open while the game sits on the menu, so this wait runs to its limit
    // and must answer with an error.
    auto replies = e2e::runScript({{{"do", "until"}, {"panel", "result"}, {"max_seconds", 0.5}},
                                   {{"do", "until"}, {"panel", "menu"}, {"max_seconds", 0.5}},
                                   cmd("state")},
                                  {"--in-memory"});
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_TRUE(replies[0].contains("error"));
    // The menu is already shown: no frame needed.
    EXPECT_EQ(replies[1], json({{"ok", true}, {"seconds", 0}}));
    // One frame runs before the first command. The failed wait then takes 30 frames, as 0.5
    // seconds at 60 frames a second is 30, and the satisfied wait adds none, which makes 31.
    EXPECT_EQ(replies[2]["frame"], 1 + 30);
}

TEST(Script, UnreadableSavedGameStartsOnDefaults) {
    e2e::TempDir dir;
    // Plants a record cut off in the middle of an object. Exit code 0 shows that the prefs command
    // stores the text as given, without parsing it.
    ASSERT_EQ(
        e2e::run({"prefs", "set", "GameData", "{\"Coin\":", "--data-dir", dir.str()}).exitCode, 0);
    e2e::RunResult raw;
    auto replies = e2e::runScript({cmd("state"),
                                   {{"do", "tap"}, {"button", "Play"}},
                                   {{"do", "seconds"}, {"t", 3}},
                                   cmd("state"),
                                   cmd("prefs")},
                                  {"--data-dir", dir.str()}, &raw);
    ASSERT_EQ(raw.exitCode, 0) << raw.err;
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0]["coins"], 10);
    EXPECT_EQ(labelText(replies[0], "lvlTXT"), "Level1");
    EXPECT_EQ(labelText(replies[0], "coinTXT"), "10");
    bool warned = false;
    // Looks for the record's name in the log, so the wording of the warning may change as long as
    // it still says which record was unreadable.
    for (const auto& line : replies[0]["log"])
        warned = warned || line.get<std::string>().find("GameData") != std::string::npos;
    EXPECT_TRUE(warned) << replies[0]["log"].dump();
    // The game runs on from the defaults.
    EXPECT_TRUE(replies[3]["playTime"]);
    EXPECT_EQ(replies[3]["level"]["number"], 1);
    // The unreadable text is kept aside, not thrown away.
    EXPECT_EQ(replies[4]["prefs"]["GameData.unreadable"], "{\"Coin\":");
}

}  // namespace

// The rect of a shown button is where it is drawn: a press and a release at its centre, as a
// thumb would make them, press it. A hidden one has no rect.
TEST(Script, ShownButtonsAndLabelsCarryTheirScreenRect) {
    // Both runs share these arguments: the button position measured in the first holds in the
    // second only if the screen size is the same. With --in-memory each run also starts from the
    // menu of a fresh game.
    const std::vector<std::string> args{"--in-memory", "--screen", "412x915"};
    auto first = e2e::runScript({cmd("state")}, args);
    ASSERT_EQ(first.size(), 1u);
    const json& state = first[0];
    // Resume belongs to a paused level, so on the menu it is listed among the buttons but has a
    // null rect.
    EXPECT_TRUE(state["buttons"]["Resume"]["rect"].is_null());
    const json& coins = state["labels"]["coinTXT"]["rect"];
    ASSERT_TRUE(coins.is_array()) << state["labels"]["coinTXT"].dump();
    for (const char* name : {"Play", "Shop", "UpgradeRage"}) {
        const json& r = state["buttons"][name]["rect"];
        // A rect is x, y, width and height, which is why the right and lower edges below are sums.
        // On this screen a button at x 100 with width 200 ends at 300, within 412.
        ASSERT_EQ(r.size(), 4u) << name << ' ' << state["buttons"][name].dump();
        // On screen, with a size.
        EXPECT_GE(r[0].get<double>(), 0) << name;
        EXPECT_GE(r[1].get<double>(), 0) << name;
        EXPECT_GT(r[2].get<double>(), 0) << name;
        EXPECT_GT(r[3].get<double>(), 0) << name;
        EXPECT_LE(r[0].get<double>() + r[2].get<double>(), 412) << name;
        EXPECT_LE(r[1].get<double>() + r[3].get<double>(), 915) << name;
    }
    const json& play = state["buttons"]["Play"]["rect"];
    // Centre of the rect: x 100 with width 200 gives 200.
    const double cx = play[0].get<double>() + play[2].get<double>() / 2;
    const double cy = play[1].get<double>() + play[3].get<double>() / 2;
    // The press uses "at", which takes screen points, the same units as the rect. A frame runs
    // between press and release so that the button is held for a frame, and two more run before
    // the state is read.
    auto second = e2e::runScript({{{"do", "press"}, {"at", {cx, cy}}},
                                  {{"do", "frames"}, {"n", 1}},
                                  {{"do", "release"}},
                                  {{"do", "frames"}, {"n", 2}},
                                  cmd("state")},
                                 args);
    ASSERT_EQ(second.size(), 5u);
    EXPECT_TRUE(second[4]["panels"]["play"]) << second[4]["buttons"]["Play"].dump();
    // Opening the level swaps which buttons are shown, so Pause gains a rect and Play loses the
    // one that was just pressed.
    EXPECT_TRUE(second[4]["buttons"]["Pause"]["rect"].is_array());
    EXPECT_TRUE(second[4]["buttons"]["Play"]["rect"].is_null());
}

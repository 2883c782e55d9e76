// The command line of chromakeep: help, one-line errors with exit code 2, and play on a machine
// without a display.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"

namespace {

// Every row runs as a process of its own and must meet the same four conditions, so a new bad
// invocation needs only a new row. The checks are EXPECTs, so one failing row does not hide those
// after it.
TEST(Cli, BadInvocationsEndWithOneLineAndExitCode2) {
    e2e::TempDir dir;
    const std::string file = (dir.path() / "plain-file").string();
    // The unnamed stream is destroyed at the end of this statement, so the file is written and
    // closed before any run. A plain file can have no children, which makes file + "/sub"
    // impossible to create.
    std::ofstream(file) << "x";
    const std::vector<std::vector<std::string>> cases{
        {"--no-such-option"},
        {"fly"},
        {"autoplay"},                      // --levels is required
        {"autoplay", "--levels", "many"},  // not a number
        {"autoplay", "--levels", "0"},
        {"autoplay", "--levels", "1", "--seed", "-3"},
        {"autoplay", "--levels", "1", "--screen", "wide"},
        {"autoplay", "--levels", "1", "--data-dir", dir.str(), "--in-memory"},
        {"autoplay", "--levels", "1", "--data-dir", file + "/sub"},  // cannot be created
        {"autoplay", "--levels", "1", "--report", (dir.path() / "no/such/dir.csv").string()},
        {"script"},
        {"script", (dir.path() / "missing.jsonl").string()},
        {"script", dir.str()},  // a directory
        {"script", "-", "--data-dir", file},
        {"prefs"},
        {"prefs", "get"},
        {"prefs", "list", "--data-dir", file + "/sub"},
        {"play", "--frames", "0"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        e2e::RunResult r = e2e::run(args);
        EXPECT_EQ(r.exitCode, 2) << shown << "\n" << r.err;
        // Exactly one line: usage text printed after the error would fail here.
        EXPECT_EQ(r.errLines().size(), 1u) << shown << "\n" << r.err;
        // rfind with position 0 can match only at the start, so this is a prefix test: it gives 0
        // or npos.
        EXPECT_NE(r.err.rfind("chromakeep", 0), std::string::npos) << shown << "\n" << r.err;
        EXPECT_EQ(r.out, "") << shown;
    }
}

TEST(Cli, AScreenSmallerThanTheLayoutCanHoldIsRefusedWithTheMinimum) {
    const std::string says =
        "is smaller than the game's layout can hold: it needs at least 225x400 (400x225 on its "
        "side)";
    // The pairs sit on both sides of the limit: 224x400 and 225x399 are one pixel short upright,
    // 399x225 and 400x224 on the side. 399x399 exceeds 225 both ways but has no side of 400.
    for (const char* screen :
         {"64x64", "1080x64", "224x400", "225x399", "64x1920", "399x225", "400x224", "399x399"}) {
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"autoplay", "--levels", "1", "--in-memory", "--screen", screen},
                 {"script", "-", "--in-memory", "--screen", screen},
                 {"play", "--in-memory", "--frames", "1", "--screen", screen}}) {
            // All three commands get the same input. If script accepted the size, its reply to
            // this line would show up in r.out.
            e2e::RunResult r = e2e::run(args, "{\"do\":\"state\"}\n");
            EXPECT_EQ(r.exitCode, 2) << args[0] << " " << screen << "\n" << r.err;
            // The whole of stderr is compared, final newline included, so a new wording or minimum
            // in the program has to be changed in `says` too.
            EXPECT_EQ(r.err, "chromakeep: --screen " + std::string(screen) + " " + says + "\n");
            EXPECT_EQ(r.out, "");
        }
    }
    // At the minimum, either way up, the built-in player plays.
    for (const char* screen : {"225x400", "400x225"}) {
        e2e::RunResult play =
            e2e::run({"autoplay", "--levels", "2", "--in-memory", "--screen", screen});
        EXPECT_EQ(play.exitCode, 0) << screen << "\n" << play.err;
    }
}

TEST(Cli, HelpNamesEveryCommandAndTheCommonOptions) {
    e2e::RunResult root = e2e::run({"--help"});
    EXPECT_EQ(root.exitCode, 0);
    for (const char* command : {"play", "autoplay", "script", "prefs"})
        EXPECT_NE(root.out.find(command), std::string::npos) << command;
    for (const char* command : {"play", "autoplay", "script"}) {
        e2e::RunResult r = e2e::run({command, "--help"});
        EXPECT_EQ(r.exitCode, 0) << command;
        for (const char* option : {"--data-dir", "--in-memory", "--seed", "--screen", "--ad-key"})
            EXPECT_NE(r.out.find(option), std::string::npos) << command << " " << option;
    }
    e2e::RunResult autoplay = e2e::run({"autoplay", "--help"});
    EXPECT_NE(autoplay.out.find("--levels"), std::string::npos);
    EXPECT_NE(autoplay.out.find("--report"), std::string::npos);
}

// The log lines of the first state, lower-cased and joined.
std::string firstLog(const std::vector<std::string>& extraArgs, const e2e::EnvChanges& env) {
    std::vector<std::string> args{"script", "-", "--in-memory"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    e2e::RunResult r = e2e::run(args, "{\"do\":\"state\"}\n", env);
    if (r.outLines().empty()) return "exit " + std::to_string(r.exitCode) + ": " + r.err;
    const nlohmann::json state = nlohmann::json::parse(r.outLines()[0]);
    std::string joined;
    for (const auto& line : state["log"]) joined += line.get<std::string>() + "\n";
    // tolower is undefined for negative values, which a plain char holds for non-ASCII bytes where
    // it is signed, hence the cast first.
    for (char& c : joined) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return joined;
}

TEST(Cli, TheAdKeyComesFromTheOptionElseTheEnvironment) {
    const std::string valid(48, 'a');
    std::string fromEnv = firstLog({}, {{"CHROMAKEEP_AD_KEY", valid}});
    // The environment holds the valid key here as well, so a complaint in the log can only be
    // about the option's text.
    std::string optionWins = firstLog({"--ad-key", "not-a-key"}, {{"CHROMAKEEP_AD_KEY", valid}});
    EXPECT_EQ(fromEnv.find("invalid"), std::string::npos) << fromEnv;
    EXPECT_EQ(fromEnv.find(" off"), std::string::npos) << fromEnv;
    EXPECT_NE(optionWins.find("invalid"), std::string::npos) << optionWins;
}

TEST(Cli, PlayWithoutADisplayExplainsAndAutoplaysThreeLevels) {
    e2e::RunResult r =
        e2e::run({"play"}, {}, {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Stops the test before errLines()[0] would read from an empty list.
    ASSERT_FALSE(r.errLines().empty());
    EXPECT_NE(r.errLines()[0].find("no display"), std::string::npos) << r.err;
    int levels = 0;
    // Adds 1 for a line that begins with "level " and 0 for others, so further output does not
    // disturb the count.
    for (const auto& line : r.outLines()) levels += line.rfind("level ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(levels, 3) << r.out;
}

}  // namespace

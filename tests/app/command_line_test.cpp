// chromakeep's command line, parsed by the one table every command's options are in: each command
// gets its own options and only those, a bad line ends with one line and exit code 2, and --help
// names each command's options.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace {

using app::Command;
using app::CommandLine;

// Runs the command line parser in memory and checks what it returns and prints. parse() puts the
// program name in front of a row's words, catches both output streams as strings and hands
// everything back in one Parsed. The three tests are tables of such rows: good lines with a check
// of their fields, bad lines that share one form of error, and help requests with texts that must
// and must not appear. A line is present only for a good row; the exit code tells help from an
// error.
struct Parsed {
    std::optional<CommandLine> line;
    int exitCode = 0;
    std::string out, err;
};

// Takes its arguments by value, so the program name is inserted into a copy and the tables stay as
// written.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "chromakeep");
    std::ostringstream out, err;
    app::ParsedCommandLine p = app::parseCommandLine(args, out, err);
    return {std::move(p.line), p.exitCode, out.str(), err.str()};
}

TEST(CommandLine, EachCommandGetsItsOwnOptions) {
    struct Case {
        std::vector<std::string> args;
        Command command;
        std::function<void(const CommandLine&)> check;
    };
    // The row without words shows that Play is the default command, and that screenGiven tells a
    // size the player gave from the default one. Each check reads only the fields its row sets,
    // plus flags that must stay false.
    const std::vector<Case> cases{
        {{}, Command::Play, [](const CommandLine& l) { EXPECT_FALSE(l.common.screenGiven); }},
        {{"play", "--frames", "5", "--screen", "600x800", "--values", "v.json", "--record", "r"},
         Command::Play,
         [](const CommandLine& l) {
             EXPECT_EQ(l.play.frames, 5);
             EXPECT_EQ(l.play.record, "r");
             // The size is kept as the text that was given; this level does not split it into
             // numbers.
             EXPECT_EQ(l.common.screen, "600x800");
             EXPECT_TRUE(l.common.screenGiven);
             EXPECT_EQ(l.common.valuesFile, "v.json");
         }},
        {{"autoplay", "--levels", "3", "--strategy", "value", "--skill", "mix", "--seed", "7",
          "--report", "r.csv", "--data-dir", "d"},
         Command::Autoplay,
         [](const CommandLine& l) {
             EXPECT_EQ(l.autoplay.levels, 3);
             EXPECT_EQ(l.autoplay.player.strategy, "value");
             EXPECT_EQ(l.autoplay.player.skill, "mix");
             EXPECT_EQ(l.autoplay.report, "r.csv");
             // The seed is stored as a number, with seedGiven beside it, so that a given seed can
             // be told from a default.
             EXPECT_EQ(l.common.seed, 7u);
             EXPECT_TRUE(l.common.seedGiven);
             EXPECT_EQ(l.common.dataDir, "d");
         }},
        {{"script", "-", "--record", "r", "--in-memory", "--ad-key-file", "k"},
         Command::Script,
         [](const CommandLine& l) {
             // A lone dash is taken as the file argument and kept unchanged, not read as an
             // option.
             EXPECT_EQ(l.script.file, "-");
             EXPECT_EQ(l.script.record, "r");
             EXPECT_TRUE(l.common.inMemory);
             EXPECT_EQ(l.common.adKeyFile, "k");
         }},
        // The common options may follow the action.
        {{"prefs", "set", "K", "V", "--data-dir", "d"},
         Command::Prefs,
         [](const CommandLine& l) {
             EXPECT_EQ(l.prefs.action, "set");
             EXPECT_EQ(l.prefs.key, "K");
             EXPECT_EQ(l.prefs.value, "V");
             EXPECT_EQ(l.common.dataDir, "d");
         }},
        {{"balance", "--players", "2", "--levels", "4", "--values", "a.json", "--values", "b.json",
          "--skill", "novice", "--out", "o", "--seed", "9"},
         Command::Balance,
         [](const CommandLine& l) {
             EXPECT_EQ(l.balance.players, 2);
             EXPECT_EQ(l.balance.levels, 4);
             // For balance a repeated --values adds to a list in the order given, whereas play
             // keeps a single name in common.valuesFile.
             EXPECT_EQ(l.balance.values, (std::vector<std::string>{"a.json", "b.json"}));
             EXPECT_EQ(l.balance.player.skill, "novice");
             EXPECT_EQ(l.balance.seed, 9u);
             // Balance has its own seed: the common one is untouched.
             EXPECT_FALSE(l.common.seedGiven);
         }},
        {{"values", "--values", "v.json"},
         Command::Values,
         [](const CommandLine& l) { EXPECT_EQ(l.values.valuesFile, "v.json"); }},
    };
    for (const Case& c : cases) {
        // The first row has no words, so args[0] must not be read for it.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        const Parsed p = parse(c.args);
        // Stops the whole test at the first row that does not parse, because the lines below
        // dereference p.line. The parser's message is printed as the reason.
        ASSERT_TRUE(p.line) << p.err;
        EXPECT_EQ(p.line->command, c.command);
        EXPECT_EQ(p.err, "");
        c.check(*p.line);
    }
}

TEST(CommandLine, ABadLineEndsWithOneLineAndExitCode2) {
    // Among the rows are an unknown command, a count of 0, an unknown skill and pairs refused
    // together, such as --data-dir with --in-memory. A new row needs at least one word, since the
    // trace below reads the first and the last.
    const std::vector<std::vector<std::string>> bad{
        {"fly"},
        {"autoplay"},
        {"autoplay", "--levels", "0"},
        {"autoplay", "--levels", "1", "--data-dir", "d", "--in-memory"},
        {"autoplay", "--levels", "1", "--data-dir", ""},
        {"autoplay", "--levels", "1", "--skill", "nope"},
        {"script", "-", "--ad-key", "k", "--ad-key-file", "f"},
        // Options a command does not have.
        {"prefs", "list", "--values", "v.json"},
        {"values", "--seed", "3"},
        {"balance", "--players", "1", "--levels", "1", "--out", "o", "--data-dir", "d"},
        {"balance", "--out", "o", "--merge", "a", "--shard", "1/2"},
    };
    for (const std::vector<std::string>& args : bad) {
        SCOPED_TRACE(args[0] + " " + args.back());
        const Parsed p = parse(args);
        EXPECT_FALSE(p.line);
        EXPECT_EQ(p.exitCode, 2);
        EXPECT_EQ(p.out, "");
        // Finding the prefix at position 0 means that the message starts with it. This also fails
        // on an empty message, which the newline check below would let through: there find() and
        // size() - 1 both give npos.
        EXPECT_EQ(p.err.rfind("chromakeep: ", 0), 0u) << p.err;
        EXPECT_TRUE(p.err.ends_with(" (see --help)\n")) << p.err;
        // The first newline must be the last character, so the message is exactly one line.
        EXPECT_EQ(p.err.find('\n'), p.err.size() - 1) << p.err;
    }
}

TEST(CommandLine, TheHelpOfEachCommandNamesItsOptions) {
    struct Case {
        std::vector<std::string> args;
        // Each text is searched for as a plain substring of the whole help output, so an entry in
        // absent must not occur anywhere in it, not even inside a description.
        std::vector<std::string> names, absent;
    };
    // The long phrases must appear word for word and unbroken, so rewording or wrapping that help
    // text means changing the row too. Some absent options match rows of the bad-line test: values
    // has no --seed, prefs no --values and balance no --data-dir.
    const std::vector<Case> cases{
        {{"--help"}, {"play", "autoplay", "script", "prefs", "balance", "values"}, {}},
        {{"play", "--help"},
         {"--screenshot", "--frames", "--script", "--record", "--data-dir", "--values",
          "the headless fallback keeps nothing unless --data-dir is given"},
         {"--levels"}},
        {{"autoplay", "--help"},
         {"--levels", "--report", "--strategy", "--skill", "--record", "--values",
          "none: nothing is kept, as with --in-memory"},
         {"--screenshot"}},
        {{"script", "--help"}, {"--record", "--ad-key-file", "--values"}, {"--levels"}},
        {{"prefs", "--help"}, {"list", "get", "set", "delete", "--data-dir"}, {"--values"}},
        {{"balance", "--help"}, {"--players", "--shard", "--merge", "--values"}, {"--data-dir"}},
        {{"values", "--help"}, {"--values"}, {"--seed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const Parsed p = parse(c.args);
        // Help leaves the line empty just as an error does; exit code 0 and an empty error stream
        // are what set it apart.
        EXPECT_FALSE(p.line);
        EXPECT_EQ(p.exitCode, 0);
        EXPECT_EQ(p.err, "");
        for (const std::string& name : c.names)
            EXPECT_NE(p.out.find(name), std::string::npos) << name << "\n" << p.out;
        for (const std::string& name : c.absent)
            EXPECT_EQ(p.out.find(name), std::string::npos) << name << "\n" << p.out;
    }
}

}  // namespace

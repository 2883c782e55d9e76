// Where the saved game lives, through the executable: --data-dir is a plain path (never a
// database URI), never empty; XDG_DATA_HOME counts only when absolute; without a home directory
// the game says so; reading never creates a store; prefs output is one line per setting.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

// Runs chromakeep with `cwd` as its working directory.
e2e::RunResult runIn(const fs::path& cwd, const std::vector<std::string>& args,
                     const e2e::EnvChanges& env = {}) {
    // env -C changes directory in the child before it starts the game, so the test's own working
    // directory stays put and relative paths in args resolve against cwd. The empty braces are the
    // child's stdin.
    return e2e::runBehind({"/usr/bin/env", "-C", cwd.string()}, args, {}, env);
}

TEST(DataDir, NamesThatLookLikeDatabaseUrisAreDirectories) {
    // SQLite can read names starting with file: as URIs. With /prefs.sqlite appended,
    // file::memory:?x= would then be a database in memory with the rest as the value of x, and
    // file:pre would lead to a directory called pre.
    for (const std::string name :
         {"file::memory:?x=", "file:saves?mode=memory", "file:pre", ":memory:"}) {
        // A fresh directory for each name keeps a store made under one name from being found under
        // the next.
        e2e::TempDir tmp;
        ASSERT_EQ(runIn(tmp.path(), {"prefs", "set", "K", "kept", "--data-dir", name}).exitCode, 0)
            << name;
        EXPECT_TRUE(fs::is_regular_file(tmp.path() / name / "prefs.sqlite")) << name;
        // Another process finds it where it was named.
        e2e::RunResult get = runIn(tmp.path(), {"prefs", "get", "K", "--data-dir", name});
        EXPECT_EQ(get.out, "kept\n") << name << ": " << get.err;
        // And so does a game.
        e2e::RunResult script =
            e2e::runBehind({"/usr/bin/env", "-C", tmp.str()}, {"script", "-", "--data-dir", name},
                           "{\"do\":\"prefs\"}\n");
        // The whole of stdout is compared, so the game must report K and no other setting.
        EXPECT_EQ(script.out, "{\"prefs\":{\"K\":\"kept\"}}\n") << name << ": " << script.err;
    }
}

TEST(DataDir, AnEmptyPathIsAnError) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"prefs", "list", "--data-dir", ""},
                                               {"script", "-", "--data-dir", ""},
                                               {"autoplay", "--levels", "1", "--data-dir", ""}}) {
        e2e::TempDir tmp;
        e2e::RunResult r = runIn(tmp.path(), args);
        EXPECT_EQ(r.exitCode, 2) << args[0];
        EXPECT_NE(r.err.find("empty"), std::string::npos) << r.err;
        // The child works in tmp, so an empty path taken to mean the current directory would leave
        // its files here.
        EXPECT_TRUE(fs::is_empty(tmp.path())) << args[0];
    }
}

TEST(DataDir, ARelativeXdgDataHomeIsIgnored) {
    e2e::TempDir tmp;
    const fs::path home = tmp.path() / "home";
    // The child runs in tmp, so a relative XDG_DATA_HOME that was honoured would show up as
    // tmp/relative. The home directory does not exist yet either, so the game has to create the
    // whole chain below it.
    e2e::RunResult r = runIn(tmp.path(), {"prefs", "set", "K", "V"},
                             {{"XDG_DATA_HOME", "relative"}, {"HOME", home.string()}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(tmp.path() / "relative"));
    EXPECT_TRUE(fs::exists(home / ".local/share/chromakeep/prefs.sqlite"));
    // An absolute one is used.
    const fs::path xdg = tmp.path() / "xdg";
    ASSERT_EQ(runIn(tmp.path(), {"prefs", "set", "K", "V"},
                    {{"XDG_DATA_HOME", xdg.string()}, {"HOME", home.string()}})
                  .exitCode,
              0);
    EXPECT_TRUE(fs::exists(xdg / "chromakeep/prefs.sqlite"));
}

TEST(DataDir, WithoutAHomeDirectoryTheGameSaysSoUnlessToldWhere) {
    e2e::TempDir tmp;
    // The other user must be able to write here. The last run needs that to create d, and without
    // it the emptiness check would pass merely because writing was refused.
    fs::permissions(tmp.path(), fs::perms(0777));
    // A user the password database does not know, and no HOME: there is no home directory.
    const std::vector<std::string> stranger{"/usr/bin/setpriv",
                                            "--reuid=54321",
                                            "--regid=54321",
                                            "--clear-groups",
                                            "--",
                                            "/usr/bin/env",
                                            "-C",
                                            tmp.str()};
    const e2e::EnvChanges noHome{{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}};
    if (geteuid() != 0) {
        // Only root can become a user the password database does not know; as anyone else, the
        // home directory comes from the database instead, and nothing lands in the working one.
        std::cout << "not root: checking the password database's home instead\n";
        // Only a listing is run here, since this may reach the real saved game of whoever runs the
        // tests.
        e2e::RunResult r = runIn(tmp.path(), {"prefs", "list"}, noHome);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(fs::is_empty(tmp.path()));
        return;
    }
    // A read, a write and a game session are all tried, as each has to find the data directory.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"prefs", "list"}, {"prefs", "set", "K", "V"}, {"script", "-"}}) {
        e2e::RunResult r = e2e::runBehind(stranger, args, "{}\n", noHome);
        EXPECT_EQ(r.exitCode, 2) << args[1];
        EXPECT_EQ(r.errLines().size(), 1u) << r.err;
        EXPECT_NE(r.err.find("no home directory"), std::string::npos) << r.err;
    }
    // This check has to come before the run with --data-dir d, which does write into tmp.
    EXPECT_TRUE(fs::is_empty(tmp.path()));
    // A game kept in memory needs no directory, so the missing home must not stop it.
    e2e::RunResult memory =
        e2e::runBehind(stranger, {"script", "-", "--in-memory"}, "{\"do\":\"quit\"}\n", noHome);
    EXPECT_EQ(memory.exitCode, 0) << memory.err;
    e2e::RunResult named =
        e2e::runBehind(stranger, {"prefs", "set", "K", "V", "--data-dir", "d"}, {}, noHome);
    EXPECT_EQ(named.exitCode, 0) << named.err;
    EXPECT_TRUE(fs::exists(tmp.path() / "d/prefs.sqlite"));
}

TEST(DataDir, CommandsThatOnlyReadCreateNoStore) {
    e2e::TempDir tmp;
    const fs::path dir = tmp.path() / "save";
    e2e::RunResult list = e2e::run({"prefs", "list", "--data-dir", dir});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "");
    // A missing key gives exit code 1, apart from the 2 used for bad invocations, while listing an
    // absent store succeeds with no output.
    EXPECT_EQ(e2e::run({"prefs", "get", "K", "--data-dir", dir}).exitCode, 1);
    EXPECT_EQ(e2e::run({"prefs", "delete", "K", "--data-dir", dir}).exitCode, 1);
    // Checked once at the end, this covers the list, the get and the delete together.
    EXPECT_FALSE(fs::exists(dir));
}

TEST(Prefs, ListShowsOneLinePerSettingAndGetTheExactValue) {
    e2e::TempDir tmp;
    const std::string d = tmp.str();
    // The space after \x01 ends the hex escape; a hex digit there would be read as part of it.
    const std::string tricky = "two\nlines\tand a tab, a \\ and \x01 and \"quotes\"";
    ASSERT_EQ(e2e::run({"prefs", "set", "A", tricky, "--data-dir", d}).exitCode, 0);
    ASSERT_EQ(e2e::run({"prefs", "set", "B", "ends with a newline\n", "--data-dir", d}).exitCode,
              0);
    ASSERT_EQ(e2e::run({"prefs", "set", "C", "plain", "--data-dir", d}).exitCode, 0);
    e2e::RunResult list = e2e::run({"prefs", "list", "--data-dir", d});
    // Newline, tab, backslash and the control character come out escaped while quotes stay as they
    // are. The first raw tab on a line therefore always ends the name, and a raw newline always
    // ends the setting.
    EXPECT_EQ(list.out,
              "A\ttwo\\nlines\\tand a tab, a \\\\ and \\u0001 and \"quotes\"\n"
              "B\tends with a newline\\n\n"
              "C\tplain\n");
    // get prints the value as stored and one newline after it.
    EXPECT_EQ(e2e::run({"prefs", "get", "A", "--data-dir", d}).out, tricky + "\n");
    // One newline belongs to the value and the other is added by get.
    EXPECT_EQ(e2e::run({"prefs", "get", "B", "--data-dir", d}).out, "ends with a newline\n\n");
}

TEST(Cli, TheAdKeyFileGivesTheKeyAndTheHelpSaysWhy) {
    e2e::TempDir tmp;
    const fs::path good = tmp.path() / "key";
    // The file ends in a newline, as an editor would leave it, and the key must still be accepted.
    std::ofstream(good) << std::string(48, 'a') << "\n";
    const fs::path bad = tmp.path() / "bad-key";
    std::ofstream(bad) << "not-a-key\n";
    // The environment's key is removed so that only the file can supply one. Unlike the helper of
    // the same name in cli_test.cpp, this returns stdout as it is, without lower-casing it.
    auto firstLog = [](const fs::path& file) {
        e2e::RunResult r = e2e::run({"script", "-", "--in-memory", "--ad-key-file", file.string()},
                                    "{\"do\":\"state\"}\n", {{"CHROMAKEEP_AD_KEY", std::nullopt}});
        // An ASSERT would not compile here, because it returns without a value and this lambda
        // returns a string.
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    };
    EXPECT_EQ(firstLog(good).find("invalid"), std::string::npos);
    EXPECT_NE(firstLog(bad).find("invalid"), std::string::npos);
    // The key file is missing, then a directory, then valid but given together with --ad-key.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"script", "-", "--in-memory", "--ad-key-file", (tmp.path() / "missing").string()},
             {"script", "-", "--in-memory", "--ad-key-file", tmp.str()},
             {"script", "-", "--in-memory", "--ad-key-file", good.string(), "--ad-key", "k"}}) {
        e2e::RunResult r = e2e::run(args, "{}\n");
        EXPECT_EQ(r.exitCode, 2) << args.back() << r.err;
        EXPECT_EQ(r.errLines().size(), 1u) << r.err;
    }
    e2e::RunResult help = e2e::run({"script", "--help"});
    EXPECT_NE(help.out.find("--ad-key-file"), std::string::npos);
    EXPECT_NE(help.out.find("process list"), std::string::npos) << help.out;
    e2e::RunResult prefsHelp = e2e::run({"prefs", "--help"});
    // The phrase must appear unbroken, so a line wrap inside it in the help text would fail this
    // test.
    EXPECT_NE(prefsHelp.out.find("overwritten by the game's next purchase"), std::string::npos)
        << prefsHelp.out;
}

TEST(Script, ALineIsExactlyOneJsonObject) {
    // The first three lines each hold a valid command spoiled by something extra: a byte order
    // mark, trailing text, a second object. Only the fourth is a lone object.
    const std::string input =
        "\xEF\xBB\xBF{\"do\":\"quit\"}\n"
        "{\"do\":\"state\"} trailing\n"
        "{\"do\":\"state\"}{\"do\":\"quit\"}\n"
        "{\"do\":\"quit\"}\n";
    e2e::RunResult r = e2e::run({"script", "-", "--in-memory"}, input);
    // Refused lines do not make the run fail: each gets an error reply and the session reads on to
    // the next line.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = r.outLines();
    ASSERT_EQ(lines.size(), 4u) << r.out;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(json::parse(lines[i]).contains("error")) << i << ": " << lines[i];
    EXPECT_EQ(lines[3], "{\"ok\":true}");
}

}  // namespace

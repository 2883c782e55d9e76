// chromakeep balance through the executable: a small run is the same for the same seed, its CSV
// rows add up to what each player's game saved, and the page holds one plot per figure and
// nothing from elsewhere.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/file_bytes.h"
#include "run_chromakeep.h"

using nlohmann::json;

namespace {

using ck::test::readBytes;

// The CSV as rows of named fields.
std::vector<std::map<std::string, std::string>> readCsv(const std::filesystem::path& file) {
    std::istringstream in(readBytes(file));
    std::string line;
    std::getline(in, line);
    std::vector<std::string> header;
    std::istringstream names(line);
    // Fields are split at bare commas with no quoting, so a value holding a comma would count as
    // two and fail the count check below.
    for (std::string f; std::getline(names, f, ',');) header.push_back(f);
    std::vector<std::map<std::string, std::string>> rows;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::map<std::string, std::string> row;
        // Counts fields past the header too, though they are not stored, so a row that is too long
        // is reported. getline yields nothing after a final comma, so a row whose last column is
        // empty would count one short.
        std::size_t i = 0;
        for (std::string f; std::getline(fields, f, ','); ++i)
            if (i < header.size()) row[header[i]] = f;
        EXPECT_EQ(i, header.size()) << line;
        rows.push_back(row);
    }
    return rows;
}

// A missing column records a failure and gives 0, so the caller carries on. An empty or
// non-numeric value makes stoll throw, which is why columns that may be blank, such as
// castle_fell_at, are read with at() instead.
long long num(const std::map<std::string, std::string>& row, const std::string& name) {
    auto it = row.find(name);
    EXPECT_NE(it, row.end()) << name;
    return it == row.end() ? 0 : std::stoll(it->second);
}

// Together these columns have to cover all coins a player pays out. The walk over a player's rows
// subtracts them one by one, so a spending column left out here would make the computed balance
// too high.
const char* const kSpent[] = {"spent_fire_rate", "spent_castle_hp", "spent_rage",
                              "spent_weapon1",   "spent_weapon2",   "spent_weapon3",
                              "spent_castle1",   "spent_castle2",   "spent_other"};
// The order matters: index t here is matched with the saved record UpdateInfo followed by t, so
// rage_level is compared with UpdateInfo2.
const char* const kTracks[] = {"fire_rate_level", "castle_hp_level", "rage_level"};

class Balance : public ::testing::Test {
protected:
    static constexpr int kPlayers = 4;
    // Passed as --levels, which limits attempts and not levels won: a player who loses level 2
    // once and then wins it has used two. The first test checks that a player's attempts add up to
    // this number.
    int levels() const { return e2e::quick() ? 3 : 5; }
    e2e::RunResult balance(const std::string& out, const std::string& seed,
                           const std::string& strategy = "cheapest") {
        return e2e::run({"balance", "--players", std::to_string(kPlayers), "--levels",
                         std::to_string(levels()), "--seed", seed, "--strategy", strategy, "--out",
                         out});
    }
    e2e::TempDir dir;
};

TEST_F(Balance, TheSameSeedGivesTheSameReport) {
    const auto a = dir.path() / "a", b = dir.path() / "b";
    e2e::RunResult first = balance(a.string(), "11");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(balance(b.string(), "11").exitCode, 0);
    EXPECT_EQ(readBytes(a / "balance.csv"), readBytes(b / "balance.csv"));
    EXPECT_EQ(readBytes(a / "balance.html"), readBytes(b / "balance.html"));
    // One row per player and level played, the players in order with their seeds.
    auto rows = readCsv(a / "balance.csv");
    ASSERT_FALSE(rows.empty());
    std::map<long long, long long> attempts;
    for (const auto& row : rows) {
        // Seeds count up from the run's own: with --seed 11, player 1 has 11 and player 4 has 14.
        EXPECT_EQ(num(row, "seed"), 10 + num(row, "player"));
        attempts[num(row, "player")] += num(row, "attempts");
    }
    // A player without rows has no entry in the map, so the loop below would pass over it; the
    // size check catches that.
    ASSERT_EQ(attempts.size(), static_cast<std::size_t>(kPlayers));
    for (const auto& [player, n] : attempts) EXPECT_EQ(n, levels()) << "player " << player;
}

TEST_F(Balance, RowsAddUpToEachPlayersSavedRecords) {
    const auto out = dir.path() / "out";
    e2e::RunResult r = balance(out.string(), "21", "value");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto rows = readCsv(out / "balance.csv");

    for (long long player = 1; player <= kPlayers; ++player) {
        SCOPED_TRACE("player " + std::to_string(player));
        // Walking the rows in order, the coins at each level's end follow from what came in and
        // went out since the starting 10.
        long long coins = 10;
        // Points into rows, which is not changed while the pointer is in use. After the loop it is
        // the player's final row, whose level, win and track levels are compared with the saved
        // records.
        const std::map<std::string, std::string>* last = nullptr;
        for (const auto& row : rows) {
            if (num(row, "player") != player) continue;
            // The total carries over from row to row: 10 at the start, 25 earned and 20 spent
            // leave 15, and the next row starts from 15. One wrong row therefore shows in the
            // later ones as well.
            coins += num(row, "coins_earned");
            for (const char* s : kSpent) coins -= num(row, s);
            EXPECT_EQ(coins, num(row, "coins_at_end")) << "level " << num(row, "level");
            last = &row;
        }
        ASSERT_NE(last, nullptr);
        // The same player, as autoplay plays it into a data directory: the saved records there
        // are what the rows add up to.
        if (player != 2) continue;
        // Player 2 of a run with seed 21 has seed 22, which is the seed autoplay gets here. The
        // strategy and attempt budget have to match too, or the two games would differ.
        e2e::TempDir data;
        ASSERT_EQ(e2e::run({"autoplay", "--levels", std::to_string(levels()), "--seed", "22",
                            "--strategy", "value", "--data-dir", data.str()})
                      .exitCode,
                  0);
        // A failed read is recorded and gives an empty object, so the parser is not handed the
        // output of a failed command.
        auto get = [&](const char* key) {
            e2e::RunResult v = e2e::run({"prefs", "get", key, "--data-dir", data.str()});
            EXPECT_EQ(v.exitCode, 0) << key;
            return v.exitCode == 0 ? json::parse(v.out) : json::object();
        };
        json game = get("GameData");
        EXPECT_EQ(game["Coin"].get<long long>(), coins);
        // The saved level is the one to play next: a final row of level 3 gives 4 if it was won
        // and 3 if it was lost.
        EXPECT_EQ(game["Lvl"].get<long long>(), num(*last, "level") + num(*last, "win"));
        for (int t = 0; t < 3; ++t) {
            const std::string key = "UpdateInfo" + std::to_string(t);
            // The command is run directly and not through get(), because get() counts a non-zero
            // exit as a failure and here it is a valid result that means level 0.
            e2e::RunResult v = e2e::run({"prefs", "get", key, "--data-dir", data.str()});
            // A track never bought is never stored.
            const long long level =
                v.exitCode == 0 ? json::parse(v.out)["currentLevel"].get<long long>() : 0;
            EXPECT_EQ(level, num(*last, kTracks[t])) << key;
        }
        long long weaponSpend = 0;
        for (const auto& row : rows)
            if (num(row, "player") == player)
                weaponSpend += num(row, "spent_weapon1") + num(row, "spent_weapon2") +
                               num(row, "spent_weapon3");
        // Comparing the two truths checks both directions: a weapon paid for must be recorded, and
        // a recorded weapon must have been paid for.
        EXPECT_EQ(game["WeaponPurchased"].get<std::string>() != "0", weaponSpend > 0);
    }
}

TEST_F(Balance, ThePageHoldsOnePlotPerFigureAndOpensOffline) {
    const auto out = dir.path() / "out";
    ASSERT_EQ(balance(out.string(), "5").exitCode, 0);
    const std::string page = readBytes(out / "balance.html");
    std::size_t plots = 0;
    // Stepping one character past a match is enough for the next search to find the following
    // plot.
    for (std::size_t at = 0; (at = page.find("<svg", at)) != std::string::npos; ++at) ++plots;
    // The seven figures, and one per profile played (these players are all perfect).
    EXPECT_EQ(plots, 8u);
    for (const char* id : {"funnel", "win-rate", "attempts", "attempts-spread", "coins-vs-price",
                           "time", "stalls", "past-perfect"})
        EXPECT_NE(page.find(std::string("id=\"") + id + "\""), std::string::npos) << id;
    // Nothing loaded from elsewhere: no scripts, style sheets, images or fonts by address.
    for (const char* outside : {"<script", "<link", "<img", "src=", "url(", "@import"})
        EXPECT_EQ(page.find(outside), std::string::npos) << outside;
    // The SVG namespace is a name that browsers do not fetch, so it is cut out of a copy first.
    // The 26 is the length of that text; whatever still contains "http" afterwards would be an
    // outside address.
    std::string rest = page;
    for (std::size_t at; (at = rest.find("http://www.w3.org/2000/svg")) != std::string::npos;)
        rest.erase(at, 26);
    EXPECT_EQ(rest.find("http"), std::string::npos);
}

TEST_F(Balance, StrategiesSpendByTheirRules) {
    struct Case {
        const char* strategy;
        bool buysUpgrades;
        bool neverCastles;  // else castles may be bought once they are in reach
    };
    // Keeps the files beyond the loop, so two strategies played with the same seed can be compared
    // at the end.
    std::map<std::string, std::string> csvs;
    for (const Case& c :
         {Case{"thrifty", false, true}, Case{"value", true, true}, Case{"cheapest", true, false}}) {
        SCOPED_TRACE(c.strategy);
        const auto out = dir.path() / c.strategy;
        ASSERT_EQ(balance(out.string(), "3", c.strategy).exitCode, 0);
        long long upgrades = 0, castles = 0;
        for (const auto& row : readCsv(out / "balance.csv")) {
            upgrades +=
                num(row, "spent_fire_rate") + num(row, "spent_castle_hp") + num(row, "spent_rage");
            castles += num(row, "spent_castle1") + num(row, "spent_castle2");
            // Coins in this column would be spending that the named columns do not explain, and
            // the two sums here would miss it.
            EXPECT_EQ(num(row, "spent_other"), 0);
        }
        // Checked both ways: thrifty must spend nothing on the three tracks, and the other two
        // strategies must spend something.
        EXPECT_EQ(upgrades > 0, c.buysUpgrades);
        if (c.neverCastles) {
            EXPECT_EQ(castles, 0);
        }
        csvs[c.strategy] = readBytes(out / "balance.csv");
    }
    // The value rule saves for the best gain per coin; the cheapest rule buys what it can at once.
    EXPECT_NE(csvs["value"], csvs["cheapest"]);
}

// Players of a mix are different people: their rows differ, each names its profile, and each
// plays exactly what autoplay plays with its seed and the same skill.
TEST_F(Balance, MixedPlayersAreDifferentPeopleEachAsAutoplayPlaysThem) {
    const int players = 6, levels = e2e::quick() ? 5 : 8;
    const auto out = dir.path() / "mix";
    // Starting from seed 1 makes a player's number and seed the same, so autoplay can be given p
    // as its seed further down.
    e2e::RunResult r =
        e2e::run({"balance", "--players", std::to_string(players), "--levels",
                  std::to_string(levels), "--seed", "1", "--skill", "mix", "--out", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::map<long long, std::string> byPlayer;
    std::map<long long, std::map<std::string, std::string>> lastRow;
    std::map<long long, long long> attempts, kills;
    for (const auto& row : readCsv(out / "balance.csv")) {
        const long long p = num(row, "player");
        EXPECT_TRUE(row.at("profile") == "novice" || row.at("profile") == "casual" ||
                    row.at("profile") == "skilled")
            << row.at("profile");
        // The left-out columns would make players look different even if they played alike. The
        // map hands over its columns sorted by name, so the joined values line up between players.
        for (const auto& [name, value] : row)
            if (name != "player" && name != "seed" && name != "profile") byPlayer[p] += value + ",";
        attempts[p] += num(row, "attempts");
        kills[p] += num(row, "kills");
        // Overwritten row by row, which leaves the player's last level played.
        lastRow[p] = row;
    }
    std::set<std::string> distinct;
    for (const auto& [p, rows] : byPlayer) distinct.insert(rows);
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(players));

    for (long long p : {2, 5}) {
        SCOPED_TRACE("player " + std::to_string(p));
        const auto report = dir.path() / ("autoplay" + std::to_string(p) + ".csv");
        e2e::RunResult a =
            e2e::run({"autoplay", "--levels", std::to_string(levels), "--seed", std::to_string(p),
                      "--skill", "mix", "--report", report.string()});
        ASSERT_EQ(a.exitCode, 0) << a.err;
        auto lines = readCsv(report);
        ASSERT_FALSE(lines.empty());
        long long autoplayKills = 0;
        for (const auto& line : lines) autoplayKills += num(line, "kills");
        // The autoplay report has a line per attempt while balance.csv has a row per level, so its
        // line count is compared with the sum of the attempts column.
        EXPECT_EQ(static_cast<long long>(lines.size()), attempts[p]);
        EXPECT_EQ(autoplayKills, kills[p]);
        EXPECT_EQ(num(lines.back(), "coin_total"), num(lastRow[p], "coins_at_end"));
        // Fewer attempts than the budget means that the player gave up, and autoplay has to say so
        // in its output.
        if (attempts[p] < levels) {
            EXPECT_NE(a.out.find("the player closed the game after"), std::string::npos) << a.out;
        }
    }
}

// Two designs side by side: the same players play both, each row names its design, the harder
// design keeps fewer players, every plot draws both, and the same seed gives the same files.
TEST_F(Balance, TwoDesignsArePlayedByTheSamePlayersSideBySide) {
    // The file names matter: the design column and the plot series call the designs "own" and
    // "hard" after them.
    const auto own = dir.path() / "own.json", hard = dir.path() / "hard.json";
    std::ofstream(own) << "{}";
    std::ofstream(hard) << R"({"walker": {"hp": 6}, "brute": {"hp": 12}})";
    // Both runs share these arguments apart from the output directory, so a difference between
    // their files cannot come from the settings.
    auto run = [&](const std::filesystem::path& out) {
        return e2e::run({"balance", "--players", "4", "--levels", std::to_string(levels() + 3),
                         "--seed", "7", "--skill", "casual", "--values", own.string(), "--values",
                         hard.string(), "--out", out.string()});
    };
    const auto a = dir.path() / "a", b = dir.path() / "b";
    e2e::RunResult first = run(a);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(run(b).exitCode, 0);
    EXPECT_EQ(readBytes(a / "balance.csv"), readBytes(b / "balance.csv"));
    EXPECT_EQ(readBytes(a / "balance.html"), readBytes(b / "balance.html"));

    std::map<std::string, std::set<long long>> seeds;
    std::map<std::string, long long> wins;
    for (const auto& row : readCsv(a / "balance.csv")) {
        // A player has a row for each level, so its seed turns up repeatedly; the set keeps it
        // once. Four players from seed 7 give 7, 8, 9 and 10 under either design.
        seeds[row.at("design")].insert(num(row, "seed"));
        wins[row.at("design")] += num(row, "win");
        EXPECT_EQ(row.at("profile"), "casual");
    }
    ASSERT_EQ(seeds.size(), 2u);
    EXPECT_EQ(seeds["own"], (std::set<long long>{7, 8, 9, 10}));
    EXPECT_EQ(seeds["hard"], seeds["own"]);
    // The comparison is strict, so the run has to be long enough for the tougher enemies to cost
    // some wins; that is what the three extra attempts are there to allow.
    EXPECT_LT(wins["hard"], wins["own"]);
    // How far each design's players get, a line per design and profile.
    for (const char* line : {"own:   casual: 4 players, half stop by level ",
                             "hard:   casual: 4 players, half stop by level "})
        EXPECT_NE(first.out.find(line), std::string::npos) << first.out;
    const std::string page = readBytes(a / "balance.html");
    for (const char* series : {"casual (own)", "casual (hard)", "p50 (own)", "p90 (hard)",
                               "coins held (hard)", "cheapest next upgrade (own)"})
        EXPECT_NE(page.find(std::string("data-name=\"") + series + "\""), std::string::npos)
            << series;
}

// The report is written whole: a run stopped part-way or failing on one file leaves the report
// that was there byte for byte, and no file of its own beside it.
TEST_F(Balance, AStoppedOrFailedRunLeavesTheOldReportAsItWas) {
    // Takes a snapshot of a folder by name and content. The file test follows links, so a linked
    // file is compared by its bytes, while a folder or a link to one is noted by a fixed text and
    // its contents are not looked into.
    auto files = [](const std::filesystem::path& d) {
        std::map<std::string, std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(d))
            out[e.path().filename().string()] =
                e.is_regular_file() ? readBytes(e.path()) : std::string("(not a file)");
        return out;
    };
    const auto out = dir.path() / "report";
    ASSERT_EQ(balance(out.string(), "1").exitCode, 0);
    const auto old = files(out);
    // The three files, the link to their version folder, and the folder.
    ASSERT_EQ(old.size(), 5u);
    EXPECT_TRUE(old.contains("balance.csv") && old.contains("balance.html") &&
                old.contains(".report"));
    {
        SCOPED_TRACE("stopped");
        e2e::Conversation run(
            {"balance", "--players", "5000", "--levels", "30", "--out", out.string()});
        // Long enough to be well inside the run; the run itself takes many seconds more.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        // A zero result shows that the process still existed when the signal was sent; the -1
        // below then tells a death by signal from a normal exit.
        ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
        EXPECT_EQ(run.finish(), -1) << "stopped by the signal, not finished";
        EXPECT_EQ(files(out), old);
    }
    {
        SCOPED_TRACE("failed on the page");
        // A folder with a file in it takes the page's place: renaming a file over it fails, and a
        // plain remove fails because it is not empty. The run can therefore not put its page
        // there.
        std::filesystem::remove(out / "balance.html");
        std::filesystem::create_directory(out / "balance.html");
        std::ofstream(out / "balance.html" / "keep") << "x";
        // A new snapshot is needed because the old one still has the page that was just replaced
        // by a folder.
        const auto before = files(out);
        e2e::RunResult r = balance(out.string(), "2");
        EXPECT_EQ(r.exitCode, 2);
        ASSERT_EQ(r.errLines().size(), 1u) << r.err;
        EXPECT_NE(r.err.find("balance.html"), std::string::npos) << r.err;
        EXPECT_EQ(files(out), before);
        // The failed run used seed 2, so this also shows that its table did not go in without its
        // page.
        EXPECT_EQ(readBytes(out / "balance.csv"), old.at("balance.csv"));
    }
}

// With four designs, no two lines of a plot are drawn alike (colour and dashes), and the legend
// draws each line's own dashes beside its name.
TEST_F(Balance, FourDesignsAreToldApartInEveryPlot) {
    std::vector<std::string> args{"balance",  "--players", "3",
                                  "--levels", "3",         "--skill",
                                  "mix",      "--out",     (dir.path() / "four").string()};
    for (int d = 0; d < 4; ++d) {
        const auto file = dir.path() / ("d" + std::to_string(d) + ".json");
        // The designs differ in one value, walker hit points of 2, 3, 4 and 5.
        std::ofstream(file) << "{\"walker\": {\"hp\": " << 2 + d << "}}";
        args.insert(args.end(), {"--values", file.string()});
    }
    ASSERT_EQ(e2e::run(args).exitCode, 0);
    const std::string page = readBytes(dir.path() / "four" / "balance.html");
    // [^] matches line breaks too, which a dot would not, and the lazy repeat stops at the first
    // closing tag, so each plot is matched by itself.
    const std::regex svg("<svg[^]*?</svg>");
    // Group 1 is the colour and group 3 the dashes. The dash attribute is optional, so an unbroken
    // line gives an empty group 3. This pattern finds data lines by their polyline tag, the next
    // one legend samples by their line tag, both by a stroke width of 2.
    const std::regex line(
        "<polyline [^>]*stroke=\"([^\"]*)\" stroke-width=\"2\"( stroke-dasharray=\"([^\"]*)\")?");
    const std::regex key(
        "<line [^>]*stroke=\"([^\"]*)\" stroke-width=\"2\"( stroke-dasharray=\"([^\"]*)\")?");
    int linePlots = 0;
    for (auto p = std::sregex_iterator(page.begin(), page.end(), svg); p != std::sregex_iterator();
         ++p) {
        // The matches below refer to characters inside this string, so it has to be a named copy
        // that outlives both loops.
        const std::string plot = p->str();
        // Multisets keep duplicates, so two lines drawn alike make the set built from them smaller
        // than the multiset, and the legend must repeat a style as often as the plot does.
        std::multiset<std::string> drawn, keyed;
        for (auto m = std::sregex_iterator(plot.begin(), plot.end(), line);
             m != std::sregex_iterator(); ++m)
            drawn.insert((*m)[1].str() + "/" + (*m)[3].str());
        for (auto m = std::sregex_iterator(plot.begin(), plot.end(), key);
             m != std::sregex_iterator(); ++m)
            keyed.insert((*m)[1].str() + "/" + (*m)[3].str());
        // Plots without data lines have no styles to tell apart and do not count towards the total
        // below.
        if (drawn.empty()) continue;
        ++linePlots;
        EXPECT_EQ(std::set<std::string>(drawn.begin(), drawn.end()).size(), drawn.size())
            << "two lines drawn alike in " << plot.substr(0, 60);
        EXPECT_EQ(keyed, drawn) << "the legend shows each line as it is drawn";
        std::set<std::string> dashes;
        // Keeps the part from the slash on, without the colour: "red/4 2" gives "/4 2", and an
        // unbroken "red/" gives "/", which counts as a style of its own.
        for (const std::string& d : drawn) dashes.insert(d.substr(d.find('/')));
        EXPECT_GE(dashes.size(), 4u) << "a line style per design";
    }
    // Guards the loop itself: if the patterns stopped matching the page, no plot would be checked
    // and the test would pass without testing anything.
    EXPECT_GE(linePlots, 5);
}

// Every attempt has a row of balance-attempts.csv that adds up to its level's row, and every
// player who stopped says why: its patience, or the run's attempt budget.
TEST_F(Balance, EachAttemptHasARowAndEveryStopSaysWhy) {
    const int players = 12, budget = e2e::quick() ? 8 : 12;
    const auto out = dir.path() / "why";
    const e2e::RunResult r =
        e2e::run({"balance", "--players", std::to_string(players), "--levels",
                  std::to_string(budget), "--skill", "mix", "--out", out.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto levels = readCsv(out / "balance.csv");
    const auto attempts = readCsv(out / "balance-attempts.csv");
    // Groups attempts by player and level in file order, so position i in a group must hold
    // attempt number i + 1.
    std::map<std::pair<long long, long long>, std::vector<std::map<std::string, std::string>>> of;
    std::map<long long, long long> played;
    for (const auto& a : attempts) {
        of[{num(a, "player"), num(a, "level")}].push_back(a);
        ++played[num(a, "player")];
    }
    for (const auto& row : levels) {
        SCOPED_TRACE("player " + row.at("player") + " level " + row.at("level"));
        // Indexing makes an empty list for a level without attempts, which the size check then
        // reports, and it ends the test before the list is used further.
        const auto& tries = of[{num(row, "player"), num(row, "level")}];
        ASSERT_EQ(static_cast<long long>(tries.size()), num(row, "attempts"));
        long long kills = 0, earned = 0;
        for (std::size_t i = 0; i < tries.size(); ++i) {
            EXPECT_EQ(num(tries[i], "attempt"), static_cast<long long>(i + 1));
            // Every attempt but a level's last is lost; the last is the level's result.
            EXPECT_EQ(num(tries[i], "win"), i + 1 == tries.size() ? num(row, "win") : 0);
            // Kills and coins from lost attempts count as well as those of the final one; their
            // sums must equal the level's row.
            kills += num(tries[i], "kills");
            earned += num(tries[i], "coins_earned");
            // How the castle fell: at the attempt's end, struck off whole by the enemies.
            const long long lost = num(tries[i], "hp_lost_to_walkers") +
                                   num(tries[i], "hp_lost_to_brutes") +
                                   num(tries[i], "hp_lost_to_boss");
            if (num(tries[i], "win") == 0) {
                EXPECT_EQ(tries[i].at("castle_fell_at"), tries[i].at("game_seconds"));
                EXPECT_GE(lost, 100) << "at least the castle's base hit points";
            } else {
                EXPECT_EQ(tries[i].at("castle_fell_at"), "");
            }
        }
        EXPECT_EQ(kills, num(row, "kills"));
        EXPECT_EQ(earned, num(row, "coins_earned"));
    }
    // A player stopped by patience played fewer attempts than the budget; the others all of it.
    int stoppedEarly = 0;
    for (const auto& [player, n] : played) {
        EXPECT_LE(n, budget);
        // A player who used exactly the whole budget is not counted as stopped by patience,
        // whether its last attempt was won or lost.
        stoppedEarly += n < budget ? 1 : 0;
    }
    int patience = 0, accounted = 0;
    for (const std::string& line : r.outLines()) {
        // A line such as "why: casual: 3 stopped by patience, 1 still losing and 2 still winning"
        // adds 3 to patience and 6 to accounted. Lines without the marker are skipped.
        const auto why = line.find("why: ");
        if (why == std::string::npos) continue;
        int byPatience = 0, losing = 0, winning = 0;
        // The marker itself contains a colon and a space, so the search starts 5 characters on,
        // after it. The number then follows the next such pair, which ends the label.
        const auto at = line.find(": ", why + 5);
        ASSERT_NE(at, std::string::npos) << line;
        ASSERT_EQ(std::sscanf(line.c_str() + at + 2, "%d stopped by patience", &byPatience), 1)
            << line;
        // Looks back from " still losing" to the nearest comma, so text between the patience count
        // and this number does not matter.
        const auto losingAt = line.rfind(", ", line.find(" still losing"));
        ASSERT_NE(losingAt, std::string::npos) << line;
        ASSERT_EQ(std::sscanf(line.c_str() + losingAt + 2, "%d still losing and %d still winning",
                              &losing, &winning),
                  2)
            << line;
        patience += byPatience;
        accounted += byPatience + losing + winning;
    }
    // The first sum ties the printed reasons to the attempts table, the second shows that the
    // counts add up to the number of players.
    EXPECT_EQ(patience, stoppedEarly);
    EXPECT_EQ(accounted, players);
}

TEST(BalanceHelp, StatesEachStrategysRule) {
    EXPECT_NE(e2e::run({"--help"}).out.find("balance"), std::string::npos);
    // Both commands take --strategy and --skill, so the same rules have to appear in the help of
    // both; the options checked after the loop are asked of balance alone.
    for (const char* command : {"balance", "autoplay"}) {
        e2e::RunResult r = e2e::run({command, "--help"});
        EXPECT_EQ(r.exitCode, 0) << command;
        for (const char* rule : {"cheapest (default) buys the cheapest upgrade", "value buys the",
                                 "thrifty buys nothing", "--strategy", "--skill", "novice",
                                 "reaction time", "aim error", "mix"})
            EXPECT_NE(r.out.find(rule), std::string::npos) << command << ": " << rule;
    }
    e2e::RunResult r = e2e::run({"balance", "--help"});
    for (const char* option :
         {"--players", "--levels", "--seed", "--out", "balance.csv", "balance.html"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
}

TEST_F(Balance, BadOptionsEndWithOneLine) {
    // A plain file given as --out cannot serve as the report's folder.
    const std::string file = (dir.path() / "file").string();
    std::ofstream(file) << "x";
    struct Case {
        std::vector<std::string> args;
    };
    // In turn: an output path that is a file, an unknown strategy, zero players, no player count,
    // an unknown skill, and "mixed", which is refused although "mix" is accepted.
    for (const Case& c : std::vector<Case>{
             {{"balance", "--players", "2", "--levels", "1", "--out", file}},
             {{"balance", "--players", "2", "--levels", "1", "--strategy", "greedy", "--out",
               dir.str()}},
             {{"balance", "--players", "0", "--levels", "1", "--out", dir.str()}},
             {{"balance", "--levels", "1", "--out", dir.str()}},
             {{"balance", "--players", "2", "--levels", "1", "--skill", "expert", "--out",
               dir.str()}},
             {{"autoplay", "--levels", "1", "--skill", "mixed", "--in-memory", "--seed", "1"}}}) {
        e2e::RunResult r = e2e::run(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args[5];
        EXPECT_EQ(r.errLines().size(), 1u) << r.err;
    }
}

}  // namespace

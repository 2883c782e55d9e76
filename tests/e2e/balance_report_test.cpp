// The balance report changes whole: a run killed after any one of its renames leaves either the
// old balance.csv and balance.html or the new pair, never one of each, and the next run removes
// what a killed run left behind, as long as that run's process no longer lives.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "run_chromakeep.h"

namespace {

namespace fs = std::filesystem;

std::string readOrNone(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "(none)";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a reader of the report sees: the two files' bytes.
using Shown = std::pair<std::string, std::string>;
Shown shown(const fs::path& dir) {
    return {readOrNone(dir / "balance.csv"), readOrNone(dir / "balance.html")};
}

std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // The version folder's name carries a pid and a clock reading.
        if (name.starts_with(".report-")) name = ".report-(version)";
        out.insert(name);
    }
    return out;
}

class BalanceReport : public ::testing::Test {
protected:
    e2e::RunResult balance(const fs::path& out, const std::string& seed,
                           const e2e::EnvChanges& env = {}) {
        return e2e::run(
            {"balance", "--players", "2", "--levels", "2", "--seed", seed, "--out", out.string()},
            {}, env);
    }
    // A pid that no longer lives: a child that has exited and been waited for.
    static long deadPid() {
        const pid_t child = fork();
        if (child == 0) _exit(0);
        int status = 0;
        waitpid(child, &status, 0);
        return child;
    }
    e2e::TempDir dir;
};

TEST_F(BalanceReport, AKillAfterAnyRenameLeavesTheOldReportOrTheNewOneWhole) {
    ASSERT_EQ(balance(dir.path() / "old", "1").exitCode, 0);
    ASSERT_EQ(balance(dir.path() / "new", "2").exitCode, 0);
    const Shown oldReport = shown(dir.path() / "old"), newReport = shown(dir.path() / "new");
    ASSERT_NE(oldReport.first, newReport.first);
    ASSERT_NE(oldReport.second, newReport.second);
    const std::set<std::string> whole{".report", ".report-(version)", "balance-attempts.csv",
                                      "balance.csv", "balance.html"};
    // Over a report of this layout, and over plain files as reports were written before.
    for (const bool plain : {false, true}) {
        int keptOld = 0, showedNew = 0;
        for (int n = 1;; ++n) {
            SCOPED_TRACE(
                (plain ? "over plain files, killed after rename " : "killed after rename ") +
                std::to_string(n));
            const fs::path out = dir.path() / ("run" + std::to_string(plain) + std::to_string(n));
            fs::create_directory(out);
            if (plain) {
                std::ofstream(out / "balance.csv", std::ios::binary) << oldReport.first;
                std::ofstream(out / "balance.html", std::ios::binary) << oldReport.second;
            } else {
                ASSERT_EQ(balance(out, "1").exitCode, 0);
            }
            ASSERT_EQ(shown(out), oldReport);
            const e2e::RunResult killed = balance(out, "2",
                                                  {{"LD_PRELOAD", CK_KILL_AFTER_RENAME},
                                                   {"CK_KILL_AFTER_RENAMES", std::to_string(n)}});
            const Shown after = shown(out);
            if (killed.exitCode == 0) {
                // Fewer renames than n: the run finished.
                EXPECT_EQ(after, newReport);
                EXPECT_EQ(entries(out), whole);
                break;
            }
            EXPECT_EQ(killed.exitCode, -1) << killed.err;
            EXPECT_TRUE(after == oldReport || after == newReport) << "a mix of two reports";
            keptOld += after == oldReport;
            showedNew += after == newReport;
            // The next run finishes the job and leaves nothing of the killed one.
            ASSERT_EQ(balance(out, "2").exitCode, 0);
            EXPECT_EQ(shown(out), newReport);
            EXPECT_EQ(entries(out), whole);
            ASSERT_LT(n, 20) << "a report takes a handful of renames";
        }
        // Plain files take steps that keep the old report before the switch; a report of links
        // is switched by its first rename.
        EXPECT_EQ(keptOld > 0, plain);
        EXPECT_EQ(showedNew, 1);
    }
}

TEST_F(BalanceReport, TheNextRunRemovesTheTemporariesOfDeadRunsOnly) {
    const fs::path out = dir.path() / "report";
    ASSERT_EQ(balance(out, "1").exitCode, 0);
    const std::string dead = std::to_string(deadPid());
    const std::string live = std::to_string(getpid());
    for (const std::string& name :
         {".balance.csv." + dead + ".tmp", ".probe." + dead + ".tmp", ".link." + dead + ".tmp",
          ".balance.html." + live + ".tmp", std::string("notes.txt"), std::string(".notes")})
        std::ofstream(out / name) << "x";
    fs::create_directory(out / (".report-" + dead + "-7"));
    std::ofstream(out / (".report-" + dead + "-7") / "balance.csv") << "half";
    fs::create_directory(out / (".report-" + live + "-7"));

    ASSERT_EQ(balance(out, "2").exitCode, 0);
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(out)) left.insert(e.path().filename().string());
    for (const std::string& gone : {".balance.csv." + dead + ".tmp", ".probe." + dead + ".tmp",
                                    ".link." + dead + ".tmp", ".report-" + dead + "-7"})
        EXPECT_FALSE(left.contains(gone)) << gone;
    // A living process's temporaries, and files that are no run's, stay.
    for (const std::string& kept : {".balance.html." + live + ".tmp", ".report-" + live + "-7",
                                    std::string("notes.txt"), std::string(".notes")})
        EXPECT_TRUE(left.contains(kept)) << kept;
}

}  // namespace

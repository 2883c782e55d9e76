// A saved game that cannot be written, tried through the executable: a read-only directory, a
// read-only file, a full disk, a directory where the store or its log should be, another process
// holding the store's write lock, and two games on one data directory. No command may report a
// write that did not happen as done, and the saved game must come out as it went in.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../support/file_bytes.h"
#include "run_chromakeep.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

using ck::test::readBytes;

const std::string kRichGame = R"({"Coin":500,"Lvl":1})";

// A data directory holding a saved game with 500 coins, inside `parent`.
fs::path savedGameIn(const fs::path& parent) {
    const fs::path dir = parent / "save";
    e2e::RunResult r = e2e::run({"prefs", "set", "GameData", kRichGame, "--data-dir", dir});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return dir;
}

// The stored value, read by another process.
std::string storedValue(const fs::path& dir, const std::string& key) {
    e2e::RunResult r = e2e::run({"prefs", "get", key, "--data-dir", dir});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

// A command that could not do its work: non-zero, one line on stderr that names the program.
void expectOneLineFailure(const e2e::RunResult& r, const std::string& what) {
    EXPECT_NE(r.exitCode, 0) << what << "\n" << r.out << r.err;
    EXPECT_EQ(r.errLines().size(), 1u) << what << "\n" << r.err;
    EXPECT_EQ(r.err.rfind("chromakeep", 0), 0u) << what << "\n" << r.err;
}

// A purchase in a script session on a store that takes no writes: the game goes on and tells the
// player once; the saved game does not change.
void expectPurchaseToldUnsaved(const std::vector<std::string>& launcher, const fs::path& dir,
                               const std::string& reasonFragment) {
    const std::string input = R"({"do":"frames","n":1}
{"do":"tap","button":"UpgradeCastle"}
{"do":"state"}
{"do":"tap","button":"MessageOk"}
{"do":"tap","button":"UpgradeCastle"}
{"do":"state"}
)";
    e2e::RunResult r = e2e::runBehind(launcher, {"script", "-", "--data-dir", dir}, input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = r.outLines();
    ASSERT_EQ(lines.size(), 6u) << r.out;
    const json first = json::parse(lines[2]);
    ASSERT_TRUE(first["storeError"].is_string()) << first["storeError"];
    EXPECT_NE(first["storeError"].get<std::string>().find(reasonFragment), std::string::npos)
        << first["storeError"];
    EXPECT_TRUE(first["panels"]["message"]);
    const std::string text = first["labels"]["textBox"]["text"];
    EXPECT_EQ(text.rfind("Progress cannot be saved: ", 0), 0u) << text;
    EXPECT_NE(text.find(reasonFragment), std::string::npos) << text;
    // Told once: a second purchase that fails the same way shows no box again.
    const json second = json::parse(lines[5]);
    EXPECT_EQ(json::parse(lines[4]), json({{"ok", true}}));
    EXPECT_FALSE(second["panels"]["message"]);
    EXPECT_EQ(second["storeError"], first["storeError"]);
}

// Autoplay whose level ends were not saved: it plays, says how many were not, and fails.
void expectAutoplayUnsaved(const std::vector<std::string>& launcher, const fs::path& dir) {
    e2e::RunResult r =
        e2e::runBehind(launcher, {"autoplay", "--levels", "1", "--data-dir", dir.string()});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("1 not saved"), std::string::npos) << r.out;
    ASSERT_FALSE(r.errLines().empty());
    EXPECT_EQ(r.errLines().back().rfind("chromakeep autoplay: 1 of 1 levels not saved: ", 0), 0u)
        << r.err;
}

// The directory tree a test made read-only, given back to its owner on the way out so that the
// temporary directory can be removed.
struct Permissions {
    fs::path path;
    fs::perms restore;
    ~Permissions() {
        std::error_code ec;
        fs::permissions(path, restore, ec);
    }
};

TEST(StoreFailure, ReadOnlyDirectory) {
    e2e::TempDir tmp;
    fs::permissions(tmp.path(), fs::perms(0755));
    const fs::path dir = savedGameIn(tmp.path());
    const fs::path file = dir / "prefs.sqlite";
    // The file itself could be written; its directory takes no journal or log beside it.
    fs::permissions(file, fs::perms(0666));
    fs::permissions(dir, fs::perms(0555));
    Permissions back{dir, fs::perms(0755)};
    const std::string before = readBytes(file);
    const auto user = e2e::unprivilegedLauncher();

    expectOneLineFailure(e2e::runBehind(user, {"prefs", "set", "K", "V", "--data-dir", dir}),
                         "prefs set");
    expectOneLineFailure(e2e::runBehind(user, {"script", "-", "--data-dir", dir}, "{}\n"),
                         "script");
    expectOneLineFailure(
        e2e::runBehind(user, {"autoplay", "--levels", "1", "--data-dir", dir.string()}),
        "autoplay");
    EXPECT_EQ(readBytes(file), before);
    EXPECT_FALSE(fs::exists(dir / "game.lock"));
}

TEST(StoreFailure, ReadOnlyFileForAUserWhoCannotWriteIt) {
    e2e::TempDir tmp;
    fs::permissions(tmp.path(), fs::perms(0755));
    const fs::path dir = savedGameIn(tmp.path());
    const fs::path file = dir / "prefs.sqlite";
    fs::permissions(dir, fs::perms(0777));
    fs::permissions(file, fs::perms(0444));
    const std::string before = readBytes(file);
    const auto user = e2e::unprivilegedLauncher();

    e2e::RunResult set = e2e::runBehind(user, {"prefs", "set", "K", "V", "--data-dir", dir});
    expectOneLineFailure(set, "prefs set");
    EXPECT_EQ(set.exitCode, 1);
    EXPECT_NE(set.err.find("readonly"), std::string::npos) << set.err;
    e2e::RunResult list = e2e::runBehind(user, {"prefs", "list", "--data-dir", dir});
    EXPECT_EQ(list.exitCode, 0) << list.err;
    EXPECT_EQ(list.out, "GameData\t" + kRichGame + "\n");

    expectPurchaseToldUnsaved(user, dir, "readonly");
    expectAutoplayUnsaved(user, dir);
    EXPECT_EQ(readBytes(file), before);
}

// Mounts a small tmpfs on `where` for the life of the object; mounted() is false where the
// machine does not allow it (not root, or no mount in this container).
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& where) : where_(where) {
        fs::create_directories(where);
        if (geteuid() == 0 && mount("tmpfs", where.c_str(), "tmpfs", 0, "size=256k") == 0)
            mounted_ = true;
        else
            why_ = geteuid() == 0 ? std::strerror(errno) : "not running as root";
    }
    ~SmallDisk() {
        if (mounted_) umount2(where_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    // Writes a filler file until the disk has no room left.
    void fill() const {
        const int fd = open((where_ / "filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        char block[4096] = {};
        while (write(fd, block, sizeof block) > 0) {
        }
        const int error = errno;
        close(fd);
        EXPECT_EQ(error, ENOSPC);
    }

private:
    fs::path where_;
    bool mounted_ = false;
    std::string why_;
};

TEST(StoreFailure, FullDisk) {
    e2e::TempDir tmp;
    SmallDisk disk(tmp.path() / "disk");
    if (!disk.mounted()) {
        // Without a mount, a file-size limit stands in for the full disk: the same failed write.
        std::cout << "no tmpfs here (" << disk.why() << "): a file-size limit stands in\n";
        signal(SIGXFSZ, SIG_IGN);  // inherited, so the limit fails the write, not the process
        const fs::path dir = savedGameIn(tmp.path());
        const std::vector<std::string> limited{"/usr/bin/prlimit", "--fsize=65536", "--"};
        e2e::RunResult set = e2e::runBehind(
            limited, {"prefs", "set", "Big", std::string(100000, 'x'), "--data-dir", dir});
        expectOneLineFailure(set, "prefs set");
        EXPECT_EQ(storedValue(dir, "GameData"), kRichGame + "\n");
        return;
    }
    const fs::path dir = savedGameIn(tmp.path() / "disk");
    {
        // A game already running when the disk fills up goes on and tells the player.
        e2e::Conversation game({"script", "-", "--data-dir", dir.string()});
        ASSERT_EQ(game.ask(R"({"do":"frames","n":1})").value_or(""), R"({"ok":true})");
        disk.fill();
        ASSERT_EQ(game.ask(R"({"do":"tap","button":"UpgradeCastle"})").value_or(""),
                  R"({"ok":true})");
        const json state = json::parse(game.ask(R"({"do":"state"})").value_or("null"));
        ASSERT_TRUE(state["storeError"].is_string()) << state.dump();
        EXPECT_NE(state["storeError"].get<std::string>().find("full"), std::string::npos)
            << state["storeError"];
        EXPECT_TRUE(state["panels"]["message"]);
        EXPECT_EQ(game.finish(), 0);
    }
    e2e::RunResult set =
        e2e::run({"prefs", "set", "Big", std::string(100000, 'x'), "--data-dir", dir});
    expectOneLineFailure(set, "prefs set");
    e2e::RunResult autoplay = e2e::run({"autoplay", "--levels", "1", "--data-dir", dir.string()});
    EXPECT_NE(autoplay.exitCode, 0) << autoplay.out << autoplay.err;
    // Room again: what was saved before the disk filled up is all there.
    fs::remove(tmp.path() / "disk" / "filler");
    EXPECT_EQ(storedValue(dir, "GameData"), kRichGame + "\n");
}

TEST(StoreFailure, DirectoryWhereTheStoreOrItsLogShouldBe) {
    for (const char* name : {"prefs.sqlite", "prefs.sqlite-wal"}) {
        e2e::TempDir tmp;
        const fs::path dir = tmp.path() / "save";
        if (std::string(name) != "prefs.sqlite") savedGameIn(tmp.path());
        fs::create_directories(dir / name);
        const std::string d = dir.string();
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {"prefs", "set", "K", "V", "--data-dir", d},
                 {"prefs", "list", "--data-dir", d},
                 {"script", "-", "--data-dir", d},
                 {"autoplay", "--levels", "1", "--data-dir", d}}) {
            expectOneLineFailure(e2e::run(args, "{}\n"), std::string(name) + ": " + args[0]);
        }
        EXPECT_TRUE(fs::is_directory(dir / name)) << name;
    }
}

// Holds the store's write lock from this process, as another program writing to it would.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const fs::path& file) {
        EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db_);
    }
    ~WriteLockHolder() {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

TEST(StoreFailure, AnotherProcessHoldingTheWriteLockOnlyDelaysWrites) {
    e2e::TempDir tmp;
    const fs::path dir = savedGameIn(tmp.path());
    auto holder = std::make_unique<WriteLockHolder>(dir / "prefs.sqlite");
    // Both wait their turn: the tool in its own run, the game off its frames.
    e2e::RunResult set;
    std::thread prefs([&] { set = e2e::run({"prefs", "set", "K", "V", "--data-dir", dir}); });
    e2e::Conversation game({"script", "-", "--data-dir", dir.string()});
    ASSERT_EQ(game.ask(R"({"do":"frames","n":1})").value_or(""), R"({"ok":true})");
    ASSERT_EQ(game.ask(R"({"do":"tap","button":"UpgradeCastle"})").value_or(""), R"({"ok":true})");
    const json state = json::parse(game.ask(R"({"do":"state"})").value_or("null"));
    EXPECT_EQ(state["storeError"], nullptr);
    EXPECT_FALSE(state["panels"]["message"]);
    EXPECT_EQ(state["coins"], 480);  // the game goes on from what it wrote
    // Readers are not held up by a writer.
    EXPECT_EQ(storedValue(dir, "GameData"), kRichGame + "\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the tool is waiting by now
    holder.reset();
    prefs.join();
    EXPECT_EQ(set.exitCode, 0) << set.err;
    EXPECT_EQ(set.err, "");
    EXPECT_EQ(game.finish(), 0);
    EXPECT_EQ(json::parse(storedValue(dir, "GameData"))["Coin"], 480);
    EXPECT_EQ(storedValue(dir, "K"), "V\n");
}

TEST(StoreFailure, TwoGamesAtOnceOnOneDataDirectory) {
    e2e::TempDir tmp;
    const fs::path dir = savedGameIn(tmp.path());
    const std::string d = dir.string();
    e2e::Conversation first({"script", "-", "--data-dir", d});
    ASSERT_EQ(first.ask(R"({"do":"frames","n":1})").value_or(""), R"({"ok":true})");
    const std::string inUse = "chromakeep: the saved game in " + d + " is in use by process " +
                              std::to_string(first.pid());
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"script", "-", "--data-dir", d}, {"autoplay", "--levels", "1", "--data-dir", d}}) {
        e2e::RunResult second = e2e::run(args, "{\"do\":\"state\"}\n");
        EXPECT_EQ(second.exitCode, 1) << args[0] << "\n" << second.out << second.err;
        EXPECT_EQ(second.err, inUse + "\n") << args[0];
        EXPECT_EQ(second.out, "") << args[0];
    }
    // A replay plays a game of its own in memory, so it runs beside the game on the directory.
    const std::string recording = (tmp.path() / "run.jsonl").string();
    ASSERT_EQ(e2e::run({"autoplay", "--levels", "1", "--record", recording}).exitCode, 0);
    e2e::RunResult replay = e2e::run({"script", recording, "--data-dir", d});
    EXPECT_EQ(replay.exitCode, 0) << replay.err;
    // The prefs tool is how saves are edited, game or no game.
    EXPECT_EQ(e2e::run({"prefs", "set", "Volume", "1", "--data-dir", d}).exitCode, 0);
    // A game killed outright leaves no lock behind.
    kill(first.pid(), SIGKILL);
    first.finish();
    e2e::RunResult after = e2e::run({"script", "-", "--data-dir", d}, "{\"do\":\"quit\"}\n");
    EXPECT_EQ(after.exitCode, 0) << after.err;
}

// The data directory `dir` and everything in it handed to the user `launcher` runs as (nobody when
// the tests run as root; as anyone else the files are the runner's own already).
void giveTo(const std::vector<std::string>& launcher, const fs::path& dir) {
    if (launcher.empty()) return;
    ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0) << std::strerror(errno);
    for (const fs::directory_entry& e : fs::directory_iterator(dir))
        ASSERT_EQ(chown(e.path().c_str(), 65534, 65534), 0) << std::strerror(errno);
}

TEST(StoreFailure, ALockFileNoOneCanOpenDoesNotTurnTheLockOff) {
    e2e::TempDir tmp;
    fs::permissions(tmp.path(), fs::perms(0755));
    const fs::path dir = savedGameIn(tmp.path());
    const std::string d = dir.string();
    const auto user = e2e::unprivilegedLauncher();
    giveTo(user, dir);
    // Left by someone else (root, when the tests run as root), naming a game long gone, and
    // readable by no one the game runs as.
    const fs::path lockFile = dir / "game.lock";
    std::ofstream(lockFile) << "1\n";
    fs::permissions(lockFile, fs::perms::none);

    e2e::Conversation first({"script", "-", "--data-dir", d}, user);
    ASSERT_EQ(first.ask(R"({"do":"frames","n":1})").value_or(""), R"({"ok":true})");
    const std::string inUse = "chromakeep: the saved game in " + d + " is in use by process " +
                              std::to_string(first.pid()) + "\n";
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"script", "-", "--data-dir", d}, {"autoplay", "--levels", "1", "--data-dir", d}}) {
        e2e::RunResult second = e2e::runBehind(user, args, "{\"do\":\"state\"}\n");
        EXPECT_EQ(second.exitCode, 1) << args[0] << "\n" << second.out << second.err;
        EXPECT_EQ(second.err, inUse) << args[0];
        EXPECT_EQ(second.out, "") << args[0];
    }
    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(storedValue(dir, "GameData"), kRichGame + "\n");
}

TEST(StoreFailure, ALockThatCannotBeTakenStopsTheGame) {
    e2e::TempDir tmp;
    fs::permissions(tmp.path(), fs::perms(0755));
    const fs::path dir = savedGameIn(tmp.path());
    const auto user = e2e::unprivilegedLauncher();
    giveTo(user, dir);
    // The player may write here but not read the directory, so cannot lock it.
    fs::permissions(dir, fs::perms(0333));
    Permissions back{dir, fs::perms(0755)};
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"script", "-", "--data-dir", dir},
                                               {"autoplay", "--levels", "1", "--data-dir", dir}}) {
        e2e::RunResult r = e2e::runBehind(user, args, "{\"do\":\"state\"}\n");
        EXPECT_EQ(r.exitCode, 2) << args[0] << "\n" << r.out << r.err;
        EXPECT_EQ(r.err, "chromakeep: cannot lock the saved game in " + dir.string() +
                             ": Permission denied\n")
            << args[0];
        EXPECT_EQ(r.out, "") << args[0];
    }
}

}  // namespace

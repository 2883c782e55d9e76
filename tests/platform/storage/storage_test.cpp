// The settings store: round trips, ordering, bound parameters, durability under SIGKILL, and what
// happens to files it cannot read.

#include "platform/storage/key_value_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/log.h"
#include "tests/support/file_bytes.h"
#include "tests/support/killed_writer.h"

namespace ck {
namespace {

namespace fs = std::filesystem;
using test::readBytes;
using test::writeBytes;

// Checks KeyValueStore from outside: what it returns, what it logs and what a later opening of the
// same file finds. QuietLog collects messages without echoing them, so a test can demand a certain
// warning or none. StoreFileTest gives each file test its own directory; damage is then done with
// raw bytes or with SQL on a second connection, which can also hold the write lock. Where a test
// closes the store before reopening it, the order matters: the second store must read the file,
// not rely on the state of the first.
class QuietLog : public Log {
public:
    QuietLog() { setEcho(false); }
};

// SetUp makes the directory but not the store file, so each test decides what the store finds at
// that path: nothing, garbage, a directory or an earlier store.
class StoreFileTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable buffer, and dir_
        // can be set only after the call.
        std::string pattern = (fs::temp_directory_path() / "ck-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        file_ = dir_ / "prefs.sqlite";
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    static void overwriteBytes(const fs::path& p, const std::string& bytes, std::streamoff at) {
        // Opening for both reading and writing keeps the existing content; std::ios::out alone
        // would empty the file first.
        std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(at);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // Finds the files the store has moved out of the way, by their name prefix. The "-wal"
    // companions are left out so that each moved store counts once. Directory order is
    // unspecified, so callers must not rely on the order of the result.
    std::vector<fs::path> asideFiles() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_)) {
            const std::string name = e.path().filename().string();
            if (name.rfind("prefs.sqlite.corrupt-", 0) == 0 && !name.ends_with("-wal")) {
                out.push_back(e.path());
            }
        }
        return out;
    }

    fs::path dir_;
    fs::path file_;
};

TEST(StoreTest, DefaultFileIsPrefsSqliteInTheDataDirectory) {
    EXPECT_EQ(KeyValueStore::defaultFile("/data/ck"), fs::path("/data/ck/prefs.sqlite"));
}

TEST(StoreTest, SetGetFindHasRemove) {
    QuietLog log;
    auto store = KeyValueStore::openInMemory(log);
    EXPECT_FALSE(store->persistent());
    EXPECT_EQ(store->get("GameData", "fallback"), "fallback");
    EXPECT_FALSE(store->find("GameData"));
    EXPECT_FALSE(store->has("GameData"));

    EXPECT_TRUE(store->set("GameData", "one"));
    EXPECT_TRUE(store->set("GameData", "two"));  // replaces
    EXPECT_EQ(store->get("GameData", "fallback"), "two");
    EXPECT_EQ(store->find("GameData"), "two");
    EXPECT_TRUE(store->has("GameData"));

    EXPECT_TRUE(store->set("empty", ""));
    EXPECT_TRUE(store->has("empty"));  // an empty value is still a value
    EXPECT_EQ(store->get("empty", "fallback"), "");

    store->remove("GameData");
    // Removing a key that does not exist still counts as a write: three sets and two removes give
    // the 5 below.
    store->remove("never there");
    EXPECT_FALSE(store->has("GameData"));
    EXPECT_EQ(store->writeCount(), 5u);  // reads are not counted
    // The one entry left is "empty", whose value has no characters.
    EXPECT_EQ(store->list().size(), 1u);
    EXPECT_TRUE(log.takeLines().empty());
}

TEST(StoreTest, ListIsSortedByKeyBytes) {
    QuietLog log;
    auto store = KeyValueStore::openInMemory(log);
    for (const char* key : {"b", "\xC3\xA4", "a2", "B", "a"})
        store->set(key, std::string("v") + key);
    // Keys compare as unsigned bytes, without regard to language: "B" (0x42) comes before "a"
    // (0x61), and the two-byte key starting with 0xC3 comes after all the ASCII ones.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"B", "vB"}, {"a", "va"}, {"a2", "va2"}, {"b", "vb"}, {"\xC3\xA4", "v\xC3\xA4"}};
    EXPECT_EQ(store->list(), expected);
}

TEST(StoreTest, KeysAndValuesAreBoundNotSpliced) {
    QuietLog log;
    auto store = KeyValueStore::openInMemory(log);
    // Each entry would go wrong if pasted into SQL text: quotes end a literal, "?1" looks like a
    // placeholder, and the explicit length 3 keeps the NUL inside the value.
    const std::vector<std::pair<std::string, std::string>> entries{
        {"it's", "\"quoted\" {\"Coin\":10}"},
        {"x'); DROP TABLE prefs; --", "'; DELETE FROM prefs; --"},
        {"\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87", "castle \xF0\x9F\x8F\xB0"},
        {"?1", "?2"},
        {"nul", std::string("a\0b", 3)},
        {"", "empty key"},
    };
    // All entries are stored before the first is read, so SQL text that got executed would show up
    // as lost entries in the second loop.
    for (const auto& [k, v] : entries) ASSERT_TRUE(store->set(k, v)) << k;
    for (const auto& [k, v] : entries) EXPECT_EQ(store->find(k), v) << k;
    // sqlite3_bind_text binds a null pointer as SQL NULL, which equals no key, so a view without
    // data differs from "" unless the store handles it.
    EXPECT_EQ(store->find(std::string_view{}), "empty key");  // a null view is the empty key
    EXPECT_EQ(store->list().size(), entries.size());
}

TEST_F(StoreFileTest, ValuesPersistAcrossReopening) {
    QuietLog log;
    {
        // The inner scope closes this store, so the reads further down come from the file.
        auto store = KeyValueStore::openFile(file_, log);
        ASSERT_TRUE(store->persistent());
        EXPECT_EQ(store->file(), file_);
        store->set("UpdateInfo0", "{\"currentLevel\":3}");
        store->set("gone", "x");
        store->remove("gone");
    }
    auto store = KeyValueStore::openFile(file_, log);
    EXPECT_EQ(store->get("UpdateInfo0", ""), "{\"currentLevel\":3}");
    EXPECT_FALSE(store->has("gone"));
    // Neither opening may log anything: creating a file and reopening a sound one are both normal.
    EXPECT_TRUE(log.takeLines().empty());
}

TEST_F(StoreFileTest, CreatesMissingParentDirectories) {
    QuietLog log;
    const fs::path nested = dir_ / "a" / "b" / "prefs.sqlite";
    auto store = KeyValueStore::openFile(nested, log);
    EXPECT_TRUE(store->persistent());
    EXPECT_TRUE(store->set("k", "v"));
    EXPECT_TRUE(fs::exists(nested));
}

TEST_F(StoreFileTest, AnEmptyFileIsAFreshStore) {
    // SQLite takes a file of zero bytes for a new database, so it must not be treated as damage.
    writeBytes(file_, "");
    QuietLog log;
    auto store = KeyValueStore::openFile(file_, log);
    EXPECT_TRUE(store->persistent());
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_TRUE(log.takeLines().empty());
}

TEST_F(StoreFileTest, GarbageFileIsMovedAsideWithItsJournalAndAFreshStoreStarts) {
    std::string garbage;
    // 400 times 29 characters make 11600 bytes, more than two pages of 4096.
    for (int i = 0; i < 400; ++i) garbage += "this is not a settings store ";
    writeBytes(file_, garbage);
    // SQLite finds the journal by the name of its database, so it must move along: left behind, it
    // would sit beside the fresh store as if it belonged there.
    const fs::path wal = fs::path(file_.string() + "-wal");
    writeBytes(wal, "stale journal");

    QuietLog log;
    auto store = KeyValueStore::openFile(file_, log);
    ASSERT_TRUE(store->persistent());
    const auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(readBytes(aside[0]) == garbage);
    EXPECT_EQ(readBytes(aside[0].string() + "-wal"), "stale journal");
    // The warning has to quote both paths, the old one and the new one, so that a user can find
    // the file again.
    EXPECT_TRUE(log.contains(LogLevel::Warning, "\"" + file_.string() + "\""));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "\"" + aside[0].string() + "\""));

    EXPECT_TRUE(store->set("Coin", "10"));
    // The store is closed and its warning taken out of the log, so the empty log further down
    // speaks for the second opening alone.
    store.reset();
    log.takeLines();
    store = KeyValueStore::openFile(file_, log);
    EXPECT_EQ(store->get("Coin", ""), "10");
    EXPECT_TRUE(log.takeLines().empty());
    EXPECT_EQ(asideFiles().size(), 1u);
}

TEST_F(StoreFileTest, ASecondBadFileDoesNotOverwriteTheFirstOneMovedAside) {
    QuietLog log;
    writeBytes(file_, std::string(4096, 'x'));
    // Opening is enough to move the file aside. Closing at once lets the next writeBytes() replace
    // the fresh store that took its place.
    KeyValueStore::openFile(file_, log).reset();
    writeBytes(file_, std::string(4096, 'y'));  // most likely within the same second
    KeyValueStore::openFile(file_, log).reset();

    const auto aside = asideFiles();
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents{readBytes(aside[0]), readBytes(aside[1])};
    // Sorted because neither the directory order nor the names tell which file was moved first.
    std::sort(contents.begin(), contents.end());
    // Compared as a flag: printing two 4 KiB blobs on failure helps nobody.
    EXPECT_TRUE(contents ==
                (std::vector<std::string>{std::string(4096, 'x'), std::string(4096, 'y')}));
}

TEST_F(StoreFileTest, DamagedPagesAreDetectedToo) {
    QuietLog log;
    {
        // Closing at the end of this scope matters: the damage below has to hit pages that are in
        // the main file, not still in a journal.
        auto store = KeyValueStore::openFile(file_, log);
        for (int i = 0; i < 400; ++i) {
            store->set("key" + std::to_string(i),
                       std::string(100, static_cast<char>('a' + i % 26)));
        }
    }
    // The overwrite covers bytes 4096 to 8191, so the file must reach well beyond them. The values
    // alone take 40000 bytes.
    ASSERT_GT(fs::file_size(file_), 3 * 4096u);
    // Keep the header page intact so the file still looks like a database.
    overwriteBytes(file_, std::string(4096, '\x5A'), 4096);

    auto store = KeyValueStore::openFile(file_, log);
    EXPECT_EQ(asideFiles().size(), 1u);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "moved it aside"));
    EXPECT_TRUE(store->persistent());
    // Nothing is salvaged from the damaged file; the fresh store starts empty.
    EXPECT_TRUE(store->list().empty());
}

TEST_F(StoreFileTest, AnUnopenablePathFallsBackToMemoryAndLeavesItAlone) {
    fs::create_directory(file_);  // a directory where the file should be
    QuietLog log;
    auto store = KeyValueStore::openFile(file_, log);
    EXPECT_FALSE(store->persistent());
    // This is an Error where a file moved aside is a Warning, because here nothing written will
    // outlast the process.
    EXPECT_TRUE(log.contains(LogLevel::Error, file_.string()));
    EXPECT_TRUE(fs::is_directory(file_));
    EXPECT_TRUE(asideFiles().empty());
    EXPECT_TRUE(store->set("Coin", "5"));  // the game still runs
    EXPECT_EQ(store->get("Coin", ""), "5");
}

TEST_F(StoreFileTest, AFileFromANewerVersionIsUsedNotMovedAside) {
    QuietLog log;
    // The temporary store is destroyed at the end of this statement, so the file is closed before
    // the raw connection opens it.
    KeyValueStore::openFile(file_, log)->set("Coin", "12");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
    // user_version is a number in the database header that SQLite leaves to the application; the
    // store reads 99 as a version newer than its own.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    auto store = KeyValueStore::openFile(file_, log);
    EXPECT_TRUE(store->persistent());
    EXPECT_EQ(store->get("Coin", ""), "12");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "newer version"));
    EXPECT_TRUE(asideFiles().empty());
}

TEST(StoreTest, SetAllStoresEveryEntryInOneCommit) {
    QuietLog log;
    auto store = KeyValueStore::openInMemory(log);
    ASSERT_TRUE(store->set("Coin", "530"));
    // One entry is new and the other replaces a value: "Coin" goes from 530 to 10 along with the
    // upgrade it pays for.
    EXPECT_TRUE(store->setAll({{"UpdateInfo1", "{\"currentLevel\":4}"}, {"Coin", "10"}}));
    EXPECT_EQ(store->get("Coin", ""), "10");
    EXPECT_EQ(store->get("UpdateInfo1", ""), "{\"currentLevel\":4}");
    // An empty batch counts as success and leaves no write error.
    EXPECT_TRUE(store->setAll({}));
    EXPECT_EQ(store->writeError(), std::nullopt);
}

// Another connection holds the write lock, as another process writing the store would.
class WriteLockHolder {
public:
    explicit WriteLockHolder(const fs::path& file) {
        sqlite3_open(file.c_str(), &db_);
        // BEGIN IMMEDIATE takes the write lock at once, where a plain BEGIN would wait for the
        // first write. Tests must check ok(), or they might run without any lock held.
        ok_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLockHolder() {
        // The rollback gives the lock back, so the end of the holder's scope is the moment when
        // the store can write again.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    // A copy would roll back and close the same connection twice.
    WriteLockHolder(const WriteLockHolder&) = delete;
    WriteLockHolder& operator=(const WriteLockHolder&) = delete;
    bool ok() const { return ok_; }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

// Runs SQL on the store file from outside, as damage or another program would.
void runOnFile(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // A fatal assertion leaves this helper but not the calling test, which goes on with the file
    // unchanged.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
    // sqlite3_free accepts null, so the case without an error needs no check.
    sqlite3_free(error);
    sqlite3_close(db);
}

TEST_F(StoreFileTest, AWriteTheStoreRefusesReturnsFalseAndTheFirstReasonSticks) {
    QuietLog log;
    auto store = KeyValueStore::openFile(file_, log);
    ASSERT_TRUE(store->set("Coin", "10"));
    ASSERT_TRUE(store->set("UpdateInfo0", "old"));
    EXPECT_EQ(store->writeError(), std::nullopt);
    // A store that takes no writes, as a full disk or a read-only file would be.
    runOnFile(
        file_,
        "CREATE TRIGGER no_insert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;"
        "CREATE TRIGGER no_delete BEFORE DELETE ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;");
    // The trigger aborts the insert, so this is a refusal and not a wait: the write fails at once
    // and is not kept for later.
    EXPECT_FALSE(store->set("Coin", "20"));
    const auto first = store->writeError();
    ASSERT_TRUE(first.has_value());
    // The reason must name the key and, as the next check asks, fit on one line.
    EXPECT_NE(first->find("\"Coin\""), std::string::npos) << *first;
    EXPECT_EQ(first->find('\n'), std::string::npos);
    EXPECT_FALSE(store->remove("Coin"));
    EXPECT_FALSE(store->setAll({{"UpdateInfo0", "new"}, {"Coin", "0"}}));
    EXPECT_EQ(store->writeError(), first);  // the first failure is the one kept
    // The failures are the set, the remove and the setAll; the batch counts once although it has
    // two entries.
    EXPECT_EQ(store->failedWriteCount(), 3u);
    EXPECT_TRUE(store->flush());  // nothing was left waiting
    EXPECT_EQ(store->get("Coin", ""), "10");
    EXPECT_EQ(store->get("UpdateInfo0", ""), "old");  // the failed transaction changed nothing
    EXPECT_TRUE(log.contains(LogLevel::Error, "\"Coin\""));
    runOnFile(file_, "DROP TRIGGER no_insert; DROP TRIGGER no_delete;");
    EXPECT_TRUE(store->set("Coin", "30"));         // writes work again...
    // A later success does not clear the error, so a caller that asks late still learns that
    // something was lost.
    EXPECT_TRUE(store->writeError().has_value());  // ...and the failure is still reported
}

// The settings as a fresh store on the file reads them.
std::vector<std::pair<std::string, std::string>> listedFrom(const fs::path& file) {
    QuietLog log;
    // Opens a store of its own, so it sees what has been committed to the file and not what
    // another open store still has waiting.
    return KeyValueStore::openFile(file, log)->list();
}

TEST_F(StoreFileTest, WritesThatFindTheStoreBusyAreCommittedInOrderOnceItIsFree) {
    QuietLog log;
    auto store = KeyValueStore::openFile(file_, log);
    ASSERT_TRUE(store->set("Coin", "10"));
    ASSERT_TRUE(store->set("UpdateInfo0", "old"));
    using Settings = std::vector<std::pair<std::string, std::string>>;
    {
        // While this holder lives, the store cannot commit; its writes must wait and still report
        // success.
        WriteLockHolder other(file_);
        ASSERT_TRUE(other.ok());
        // Each of these depends on the one before: reordered, the end state differs.
        EXPECT_TRUE(store->set("Coin", "20"));
        EXPECT_TRUE(store->remove("UpdateInfo0"));
        EXPECT_TRUE(store->setAll({{"UpdateInfo0", "new"}, {"Coin", "30"}}));
        // Set and then removed while both wait: if the two were swapped, "Lvl" would be left in
        // the file.
        EXPECT_TRUE(store->set("Lvl", "2"));
        EXPECT_TRUE(store->remove("Lvl"));
        // The game reads what it wrote; the file does not have it yet.
        EXPECT_EQ(store->list(), (Settings{{"Coin", "30"}, {"UpdateInfo0", "new"}}));
        EXPECT_FALSE(store->has("Lvl"));
        // The lock stops writers but not readers, so a second store can open the file and see the
        // last committed state.
        EXPECT_EQ(listedFrom(file_), (Settings{{"Coin", "10"}, {"UpdateInfo0", "old"}}));
        EXPECT_EQ(store->writeError(), std::nullopt);
        // Waiting is not failing, so the failure count stays at zero.
        EXPECT_EQ(store->failedWriteCount(), 0u);
    }
    // Free again, but writes are still waiting: a new one goes behind them.
    EXPECT_TRUE(store->set("Coin", "40"));
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(listedFrom(file_), (Settings{{"Coin", "40"}, {"UpdateInfo0", "new"}}));
    // Two writes came before the lock, five during it and one after. The setAll counts as one, and
    // a write that waited is not counted again when it is committed.
    EXPECT_EQ(store->writeCount(), 2u + 6u);
    EXPECT_EQ(store->writeError(), std::nullopt);
    // The value each replaced is still kept as its previous version.
    runOnFile(file_, "DELETE FROM prefs WHERE key = 'Coin'");
    // "Coin" went from 30 to 40 last, so with its row deleted from outside the store falls back to
    // 30. That 30 was itself written while waiting, which shows that each step was committed in
    // turn and not just the final value.
    EXPECT_EQ(listedFrom(file_), (Settings{{"Coin", "30"}, {"UpdateInfo0", "new"}}));

    // A store closed with writes waiting commits them before it goes.
    {
        // The holder's scope ends before store.reset(), so the lock is free when the closing store
        // commits its last write.
        WriteLockHolder other(file_);
        ASSERT_TRUE(other.ok());
        EXPECT_TRUE(store->set("Coin", "50"));
    }
    store.reset();
    EXPECT_EQ(listedFrom(file_), (Settings{{"Coin", "50"}, {"UpdateInfo0", "new"}}));
}

struct DamageCase {
    const char* name;
    const char* damage;  // SQL run on the closed store file
    // What read() reports after the store is reopened on the damaged file.
    KeyValueStore::StoredState state;
    const char* reads;   // what find() gives, null for nothing
    const char* warning; // a fragment of the one warning, null for none
};

TEST_F(StoreFileTest, ADamagedValueReadsAsItsPreviousVersionOrNotAtAll) {
    // The setup writes 10, 20 and 30, so 30 is current, 20 is the one previous version and 10 is
    // gone; every fallback therefore expects 20. With both copies damaged nothing is readable,
    // which earns a warning. With both rows gone the key looks as if it had never been set, so the
    // state is Absent and the log stays empty.
    const DamageCase cases[] = {
        {"sound", "SELECT 1", KeyValueStore::StoredState::Current, "{\"Coin\":30}", nullptr},
        {"flipped value", "UPDATE prefs SET value = '{\"Coin\":39}' WHERE key = 'GameData'",
         KeyValueStore::StoredState::Previous, "{\"Coin\":20}", "fails its checksum"},
        {"flipped key", "UPDATE prefs SET key = 'GameDaxa' WHERE key = 'GameData'",
         KeyValueStore::StoredState::Previous, "{\"Coin\":20}", "is missing"},
        {"row gone", "DELETE FROM prefs WHERE key = 'GameData'",
         KeyValueStore::StoredState::Previous, "{\"Coin\":20}", "is missing"},
        {"both flipped",
         "UPDATE prefs SET value = 'x' WHERE key = 'GameData';"
         "UPDATE prefs_previous SET value = 'y' WHERE key = 'GameData'",
         KeyValueStore::StoredState::Damaged, nullptr, "no sound previous version"},
        {"both gone",
         "DELETE FROM prefs WHERE key = 'GameData'; DELETE FROM prefs_previous",
         KeyValueStore::StoredState::Absent, nullptr, nullptr},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // The journal files go as well, so that no case starts with remains of the one before.
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file_.string() + suffix, ec);
        QuietLog log;
        {
            auto store = KeyValueStore::openFile(file_, log);
            ASSERT_TRUE(store->set("GameData", "{\"Coin\":10}"));
            ASSERT_TRUE(store->set("GameData", "{\"Coin\":20}"));
            ASSERT_TRUE(store->set("GameData", "{\"Coin\":30}"));
            ASSERT_TRUE(store->set("Other", "kept"));
        }
        // Runs after the scope above has closed the store, so the damage reaches a file at rest.
        runOnFile(file_, c.damage);
        auto store = KeyValueStore::openFile(file_, log);
        const KeyValueStore::Stored stored = store->read("GameData");
        EXPECT_EQ(stored.state, c.state);
        if (c.state == KeyValueStore::StoredState::Damaged) {
            // A damaged value is still handed out by read() for inspection, while find() below
            // gives nothing.
            EXPECT_EQ(stored.text, "x");
        }
        EXPECT_EQ(store->find("GameData"), c.reads ? std::optional<std::string>(c.reads)
                                                   : std::nullopt);
        store->find("GameData");  // read again: still one warning
        const auto lines = log.takeLines();
        // The log spans both openings and all reads so far, so this also shows that writing the
        // sound values logged nothing.
        EXPECT_EQ(lines.size(), c.warning ? 1u : 0u);
        if (c.warning && !lines.empty()) {
            EXPECT_EQ(lines[0].level, LogLevel::Warning);
            EXPECT_NE(lines[0].text.find("\"GameData\""), std::string::npos) << lines[0].text;
            EXPECT_NE(lines[0].text.find(c.warning), std::string::npos) << lines[0].text;
        }
        // The listing shows what a read gives, never the bookkeeping of previous versions.
        std::vector<std::pair<std::string, std::string>> expected{{"Other", "kept"}};
        // Inserted in front because "GameData" sorts before "Other". In the flipped key case the
        // stray row "GameDaxa" must not be listed either.
        if (c.reads) expected.insert(expected.begin(), {"GameData", c.reads});
        EXPECT_EQ(store->list(), expected);
        // The next write stores a sound value again.
        ASSERT_TRUE(store->set("GameData", "{\"Coin\":40}"));
        EXPECT_EQ(store->read("GameData").state, KeyValueStore::StoredState::Current);
        EXPECT_EQ(store->find("GameData"), "{\"Coin\":40}");
    }
}

TEST_F(StoreFileTest, ADeletedSettingDoesNotComeBackAsItsPreviousVersion) {
    QuietLog log;
    auto store = KeyValueStore::openFile(file_, log);
    ASSERT_TRUE(store->set("k", "1"));
    ASSERT_TRUE(store->set("k", "2"));
    // Unlike the row deleted from outside in the damage cases, a removal through the store must
    // drop the previous version too, or "k" would come back with an old value.
    ASSERT_TRUE(store->remove("k"));
    EXPECT_EQ(store->read("k").state, KeyValueStore::StoredState::Absent);
    EXPECT_TRUE(store->list().empty());
    EXPECT_TRUE(log.takeLines().empty());
}

TEST_F(StoreFileTest, AStoreWithoutChecksumsIsReadAsItIsAndGainsThemAtTheNextWrite) {
    // Builds a store in the older layout by hand: a single table of keys and values, no checksum
    // and no table of previous versions.
    runOnFile(file_,
              "PRAGMA journal_mode=WAL; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, "
              "value TEXT NOT NULL) WITHOUT ROWID; PRAGMA user_version=1;"
              "INSERT INTO prefs VALUES ('GameData', '{\"Coin\":77}'), ('UpdateInfo1', 'old')");
    QuietLog log;
    {
        auto store = KeyValueStore::openFile(file_, log);
        EXPECT_EQ(store->find("GameData"), "{\"Coin\":77}");
        // A value that has no checksum counts as Current, not as Damaged; otherwise every older
        // store would look broken.
        EXPECT_EQ(store->read("UpdateInfo1").state, KeyValueStore::StoredState::Current);
        EXPECT_EQ(store->list().size(), 2u);
        ASSERT_TRUE(store->set("GameData", "{\"Coin\":78}"));
    }
    EXPECT_TRUE(log.takeLines().empty());
    // The new value has its checksum, and the old one became its previous version: damage to
    // the new value now falls back to it.
    runOnFile(file_, "UPDATE prefs SET value = '{\"Coin\":98}' WHERE key = 'GameData'");
    auto store = KeyValueStore::openFile(file_, log);
    // 98 does not match the checksum written with 78, so the read falls back to 77, the value from
    // before the checksums.
    EXPECT_EQ(store->find("GameData"), "{\"Coin\":77}");
    // This key was not rewritten, so it is still read without a checksum.
    EXPECT_EQ(store->find("UpdateInfo1"), "old");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "previous version"));
}

// A value that shows whether it was written whole: its number, then a run whose length and letter
// both depend on the number.
std::string streamValue(std::uint32_t n) {
    // For n = 100 this gives "100:" and 203 times the letter w, since 100 % 97 is 3 and 100 % 26
    // is 22.
    return std::to_string(n) + ":" + std::string(200 + n % 97, static_cast<char>('a' + n % 26));
}

TEST_F(StoreFileTest, ACommittedValueSurvivesSigkill) {
    // The writer reports each value only after set() has returned.
    const test::KilledWriter w = test::runAndKill(500, [&](auto report) {
        QuietLog log;
        auto store = KeyValueStore::openFile(file_, log);
        // The exit codes tell the two failures apart: 3 for a store that is not on disk, 4 for a
        // refused write. They show up in the status printed below.
        if (!store->persistent()) _exit(3);
        // The bound is far beyond what the writer should reach, so the loop ends by the kill and
        // not by itself.
        for (std::uint32_t n = 1; n < 100'000'000; ++n) {
            if (!store->set("counter", streamValue(n))) _exit(4);
            // Must come after set(): reporting first would claim a value that may not have been
            // committed.
            report(n);
        }
    });
    const std::uint32_t reported = w.reported;
    ASSERT_TRUE(w.killed) << "the writer ended by itself, status " << w.status << ", after "
                          << reported;
    // Makes sure that the kill landed in a running stream of writes and not at its start.
    ASSERT_GE(reported, 500u);

    QuietLog log;
    auto store = KeyValueStore::openFile(file_, log);
    ASSERT_TRUE(store->persistent());
    const auto value = store->find("counter");
    ASSERT_TRUE(value.has_value());
    // stoul stops at the colon, so this reads just the number in front.
    const auto stored = static_cast<std::uint32_t>(std::stoul(*value));
    // A lower number would mean that a value was lost after set() had returned true for it.
    EXPECT_GE(stored, reported);
    EXPECT_LE(stored, reported + 1);  // at most the one set that had not been reported yet
    // The number alone could survive a torn write; comparing the whole text also checks the length
    // and the letter of the run.
    EXPECT_EQ(*value, streamValue(stored));
    EXPECT_TRUE(asideFiles().empty());
    // A kill is no damage: the next opening must neither move the file aside nor log anything.
    EXPECT_TRUE(log.takeLines().empty());
}

}  // namespace
}  // namespace ck

// The settings store's change count: it moves at once with every write this process makes (a
// waiting one included), with each commit of another connection once looked for, and when a
// waiting write is refused; reads and looks that find nothing new leave it, and a look reads no
// record.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"
#include "tests/support/store_lock_holder.h"
#include "tests/support/temp_dir.h"

namespace ck {
namespace {

class QuietLog : public Log {
public:
    QuietLog() { setEcho(false); }
};

// A raw connection of another writer (the prefs tool, a backup), kept open across statements.
class OtherWriter {
public:
    explicit OtherWriter(const std::filesystem::path& file) {
        sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db_, 5000);
    }
    ~OtherWriter() { sqlite3_close(db_); }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;
    void run(const char* sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "") << " in " << sql;
        sqlite3_free(error);
    }

private:
    sqlite3* db_ = nullptr;
};

class StoreChangeCountTest : public testing::Test {
protected:
    test::TempDir dir_{"ck-change"};
    std::filesystem::path file_ = dir_.path / "prefs.sqlite";
    QuietLog log_;
};

TEST_F(StoreChangeCountTest, OwnWritesMoveItAtOnceAndReadsAndQuietLooksDoNot) {
    auto store = KeyValueStore::openFile(file_, log_);
    const std::uint64_t start = store->changeCount();
    ASSERT_TRUE(store->set("Coin", "10"));
    EXPECT_GT(store->changeCount(), start);
    std::uint64_t before = store->changeCount();
    EXPECT_EQ(store->get("Coin", ""), "10");
    EXPECT_EQ(store->list().size(), 1u);
    EXPECT_EQ(store->changeCount(), before);
    // Our own commit is not another's: the look finds nothing, and reads no record.
    const KeyValueStore::Queries q = store->queries();
    EXPECT_EQ(store->lookForOtherWrites(), before);
    EXPECT_EQ(store->lookForOtherWrites(), before);
    EXPECT_EQ(store->queries().statements, q.statements);
    EXPECT_EQ(store->queries().changeLooks, q.changeLooks + 2);
    // Removing, and several entries at once, move it too; a refused write changes nothing.
    ASSERT_TRUE(store->remove("Coin"));
    EXPECT_GT(store->changeCount(), before);
    before = store->changeCount();
    ASSERT_TRUE(store->setAll({{"Coin", "1"}, {"Lvl", "2"}}));
    EXPECT_GT(store->changeCount(), before);
    OtherWriter other(file_);
    other.run(
        "CREATE TRIGGER no_insert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END");
    before = store->lookForOtherWrites();
    EXPECT_FALSE(store->set("Gun", "x"));
    EXPECT_EQ(store->changeCount(), before);
}

TEST_F(StoreChangeCountTest, AnotherConnectionsCommitIsSeenAtTheNextLook) {
    auto store = KeyValueStore::openFile(file_, log_);
    ASSERT_TRUE(store->set("Coin", "10"));
    const std::uint64_t before = store->lookForOtherWrites();
    {
        auto second = KeyValueStore::openFile(file_, log_);  // as the prefs tool opens it
        ASSERT_TRUE(second->set("Coin", "99"));
    }
    EXPECT_EQ(store->changeCount(), before);  // not looked for yet
    const std::uint64_t after = store->lookForOtherWrites();
    EXPECT_GT(after, before);
    EXPECT_EQ(store->get("Coin", ""), "99");
    EXPECT_EQ(store->lookForOtherWrites(), after);  // seen once
    // A raw write that the store did not make (say, a repair by hand) counts the same.
    OtherWriter other(file_);
    other.run("DELETE FROM prefs WHERE key = 'Coin'");
    EXPECT_GT(store->lookForOtherWrites(), after);
}

TEST_F(StoreChangeCountTest, AWaitingWriteMovesItAtOnceAndAgainIfItIsRefusedLater) {
    auto store = KeyValueStore::openFile(file_, log_);
    ASSERT_TRUE(store->set("Coin", "10"));
    std::uint64_t before = store->lookForOtherWrites();
    {
        test::StoreLockHolder lock(file_);
        ASSERT_TRUE(lock.held());
        ASSERT_TRUE(store->set("Coin", "20"));  // waits for the store, read at once
        EXPECT_EQ(store->waitingWrites(), 1u);
        EXPECT_GT(store->changeCount(), before);
        EXPECT_EQ(store->get("Coin", ""), "20");
    }
    ASSERT_TRUE(store->flush());
    before = store->lookForOtherWrites();  // the committer's commit: another connection
    EXPECT_EQ(store->get("Coin", ""), "20");

    // Refused once the other writer lets go: the reads go back to what the file holds, and the
    // count says so.
    OtherWriter other(file_);
    other.run("BEGIN IMMEDIATE");
    ASSERT_TRUE(store->set("Coin", "30"));
    EXPECT_EQ(store->get("Coin", ""), "30");
    other.run(
        "CREATE TRIGGER no_insert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END");
    const std::uint64_t waiting = store->changeCount();
    EXPECT_GT(waiting, before);
    const std::uint64_t refused = store->failedWriteCount();
    other.run("COMMIT");
    // The committer may refuse it before the flush begins (flush() then has nothing to wait
    // for and answers true), so what is asserted is the outcome.
    store->flush();
    ASSERT_EQ(store->waitingWrites(), 0u);
    EXPECT_EQ(store->failedWriteCount(), refused + 1);
    EXPECT_GT(store->changeCount(), waiting);
    EXPECT_EQ(store->get("Coin", ""), "20");
}

TEST(StoreChangeCount, AStoreInMemoryCountsItsWritesAndLooksAtNothing) {
    QuietLog log;
    auto store = KeyValueStore::openInMemory(log);
    const std::uint64_t start = store->lookForOtherWrites();
    ASSERT_TRUE(store->set("Coin", "10"));
    EXPECT_GT(store->changeCount(), start);
    EXPECT_EQ(store->lookForOtherWrites(), store->changeCount());
    EXPECT_EQ(store->queries().changeLooks, 0u);
}

}  // namespace
}  // namespace ck

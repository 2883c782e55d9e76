// The settings store's journal of waiting writes: its records read back whole or not at all, a
// write acknowledged while another process held the store survives SIGKILL, and the next opening
// applies what a dead process left, in order and once, setting a damaged journal aside; a waiting
// write that is refused is reported as one refused at once is.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"
#include "platform/storage/sqlite/record_checksum.h"
#include "platform/storage/sqlite/waiting_journal.h"
#include "tests/support/file_bytes.h"
#include "tests/support/killed_writer.h"
#include "tests/support/store_lock_holder.h"
#include "tests/support/temp_dir.h"

namespace ck {
namespace {

namespace fs = std::filesystem;
using waiting_journal::Record;

class QuietLog : public Log {
public:
    QuietLog() { setEcho(false); }
};

Record setting(std::uint64_t seq, std::string key, std::string value) {
    Record r;
    r.seq = seq;
    r.what = "could not store the setting \"" + key + "\"";
    r.entries.emplace_back(std::move(key), std::move(value));
    return r;
}

// Three records: a value with every byte value in it, two entries at once, a deletion.
std::vector<Record> threeRecords() {
    std::string bytes;
    for (int c = 0; c < 256; ++c) bytes.push_back(static_cast<char>(c));
    Record both = setting(2, "Coin", "30");
    both.entries.emplace_back("Lvl", "2");
    Record removal = setting(3, "Lvl", "");
    removal.remove = true;
    return {setting(1, "GameData", bytes), both, removal};
}

std::string encodeAll(const std::vector<Record>& records) {
    std::string out;
    for (const Record& r : records) out += waiting_journal::encode(r);
    return out;
}

void putU64(std::string& bytes, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

TEST(WaitingJournal, RecordsReadBackWholeAndAnyDamageRefusesTheWholeFile) {
    const std::vector<Record> records = threeRecords();
    const std::string sound = encodeAll(records);
    const std::size_t first = waiting_journal::encode(records[0]).size();
    const std::size_t second = waiting_journal::encode(records[1]).size();
    constexpr std::size_t kHead = 20;  // mark, length, checksum
    // A value's byte changed and the record's own checksum made to match again: only the
    // setting's checksum can tell.
    std::string entryDamage = sound;
    const std::size_t valueByte =
        first + kHead + 8 + 8 + 8 + records[1].what.size() + 8 + 8 + 4 + 8;
    ASSERT_EQ(entryDamage[valueByte], '3');
    entryDamage[valueByte] = '9';
    putU64(
        entryDamage, first + 12,
        static_cast<std::uint64_t>(recordChecksum(
            "waiting write", std::string_view(entryDamage).substr(first + kHead, second - kHead))));
    std::string outOfOrder = encodeAll({records[1], records[0]});

    struct Case {
        const char* name;
        std::string bytes;
        std::size_t records;
        bool damaged, cutShort;
        const char* why;
    };
    auto flipped = [&](std::size_t at) {
        std::string b = sound;
        b[at] = static_cast<char>(b[at] ^ 0x20);
        return b;
    };
    const Case cases[] = {
        {"whole", sound, 3, false, false, ""},
        {"empty", "", 0, false, false, ""},
        {"last one cut in its value", sound.substr(0, sound.size() - 3), 2, false, true, ""},
        {"last one cut in its head", sound.substr(0, first + second + 7), 2, false, true, ""},
        {"a byte of the second one", flipped(first + kHead + 3), 0, true, false,
         "record 2 fails its checksum"},
        {"the mark of the second one", flipped(first + 1), 0, true, false,
         "record 2 has no record mark"},
        {"the length of the first one", flipped(4 + 7), 0, true, false,
         "record 1 has an impossible length"},
        {"a setting's checksum", entryDamage, 0, true, false,
         "record 2 holds a setting that fails its checksum"},
        {"out of order", outOfOrder, 0, true, false, "record 2 is out of order"},
        {"garbage after the records", sound + std::string(40, 'x'), 0, true, false,
         "record 4 has no record mark"},
    };
    for (const Case& c : cases) {
        const waiting_journal::Contents got = waiting_journal::decode(c.bytes);
        EXPECT_EQ(got.records.size(), c.records) << c.name;
        EXPECT_EQ(got.damaged, c.damaged) << c.name;
        EXPECT_EQ(got.cutShort, c.cutShort) << c.name;
        EXPECT_EQ(got.why, c.why) << c.name;
        for (std::size_t i = 0; i < got.records.size(); ++i) {
            EXPECT_EQ(got.records[i].seq, records[i].seq) << c.name;
            EXPECT_EQ(got.records[i].remove, records[i].remove) << c.name;
            EXPECT_EQ(got.records[i].what, records[i].what) << c.name;
            EXPECT_EQ(got.records[i].entries, records[i].entries) << c.name;
        }
    }
}

class StoreJournalTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path.empty());
        file_ = dir_.path / "prefs.sqlite";
        QuietLog log;
        ASSERT_TRUE(KeyValueStore::openFile(file_, log)->set("Volume", "1"));
    }

    // Files of the directory whose names start with `prefix`.
    std::vector<fs::path> filesStartingWith(const std::string& prefix) const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir_.path))
            if (e.path().filename().string().starts_with(prefix)) out.push_back(e.path());
        return out;
    }
    std::vector<fs::path> journals() const { return filesStartingWith("prefs.sqlite-waiting-"); }

    // A journal left by a process that has ended: written, then closed (which lets go of it).
    fs::path leftJournal(const std::vector<Record>& records) {
        std::string error;
        auto file = waiting_journal::File::create(file_, error);
        EXPECT_TRUE(file) << error;
        if (!file) return {};
        for (const Record& r : records) EXPECT_TRUE(file->append(r, error)) << error;
        return file->path();
    }

    // The rows of the store's table of applied journal records.
    int marks() const {
        sqlite3* db = nullptr;
        sqlite3_open(file_.c_str(), &db);
        sqlite3_stmt* stmt = nullptr;
        int rows = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM prefs_waiting_applied", -1, &stmt,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            rows = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return rows;  // -1: no table (nothing was ever applied from a journal)
    }

    test::TempDir dir_{"ck-journal"};
    fs::path file_;
};

using Settings = std::vector<std::pair<std::string, std::string>>;

Settings listed(const fs::path& file, Log& log) {
    return KeyValueStore::openFile(file, log)->list();
}

TEST_F(StoreJournalTest, AWriteWaitingForABusyStoreSurvivesSigkill) {
    test::StoreLockHolder other(file_);
    ASSERT_TRUE(other.held());
    // The writer reports each value only after set() has returned; none of them reaches the
    // store, which the parent holds throughout.
    const test::KilledWriter w = test::runAndKill(200, [&](auto report) {
        QuietLog log;
        auto store = KeyValueStore::openFile(file_, log);
        if (!store->persistent()) _exit(3);
        for (std::uint32_t n = 1; n < 100'000'000; ++n) {
            if (!store->set("counter", std::to_string(n))) _exit(4);
            if (store->waitingWrites() != n) _exit(6);
            report(n);
        }
    });
    ASSERT_TRUE(w.killed) << "the writer ended by itself, status " << w.status;
    ASSERT_GE(w.reported, 200u);
    ASSERT_EQ(journals().size(), 1u);
    other.release();

    QuietLog log;
    auto store = KeyValueStore::openFile(file_, log);
    const std::uint32_t stored = static_cast<std::uint32_t>(std::stoul(store->get("counter", "0")));
    EXPECT_GE(stored, w.reported);
    EXPECT_LE(stored, w.reported + 1);  // at most the one set that had not been reported yet
    EXPECT_EQ(store->waitingWrites(), 0u);
    EXPECT_EQ(store->writeCount(), 0u);  // what it applied was not its own writing
    EXPECT_TRUE(journals().empty());
    EXPECT_EQ(marks(), 0);
    // The kill may land inside an append: that last record was never acknowledged, and dropping
    // it is said. Anything else said is a fault.
    for (const ck::LogLine& line : log.takeLines())
        EXPECT_NE(line.text.find("whose saving never finished; it is dropped"), std::string::npos)
            << "logged: " << line.text;
}

TEST_F(StoreJournalTest, WaitingWritesAreReadAtOnceStoredInOrderAndTheirJournalGoes) {
    QuietLog log;
    auto store = KeyValueStore::openFile(file_, log);
    test::StoreLockHolder other(file_);
    ASSERT_TRUE(other.held());
    EXPECT_EQ(store->waitingSeconds(), std::nullopt);
    EXPECT_TRUE(store->set("Coin", "20"));
    EXPECT_TRUE(store->setAll({{"Coin", "30"}, {"Lvl", "2"}}));
    EXPECT_TRUE(store->remove("Volume"));
    EXPECT_EQ(store->waitingWrites(), 3u);
    ASSERT_TRUE(store->waitingSeconds().has_value());
    EXPECT_GE(*store->waitingSeconds(), 0.0);
    EXPECT_EQ(journals().size(), 1u);
    // Another process sees the store as it was, and leaves the journal to its living writer.
    QuietLog otherLog;
    EXPECT_EQ(listed(file_, otherLog), (Settings{{"Volume", "1"}}));
    EXPECT_EQ(journals().size(), 1u);
    EXPECT_EQ(store->list(), (Settings{{"Coin", "30"}, {"Lvl", "2"}}));
    EXPECT_FALSE(store->flush(std::chrono::milliseconds(20)));  // still held
    EXPECT_EQ(store->waitingWrites(), 3u);
    other.release();
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->waitingWrites(), 0u);
    EXPECT_EQ(store->waitingSeconds(), std::nullopt);
    EXPECT_EQ(store->writeCount(), 3u);
    EXPECT_TRUE(journals().empty());
    EXPECT_EQ(marks(), 0);
    EXPECT_EQ(listed(file_, otherLog), (Settings{{"Coin", "30"}, {"Lvl", "2"}}));
}

TEST_F(StoreJournalTest, AJournalIsAppliedOnceThoughItsFileOutlivedItsApplying) {
    // Its writer died after the store took records 1 and 2 and before the file went; since then
    // the prefs tool changed Lvl again. Record 2 must not undo that.
    const fs::path journal =
        leftJournal({setting(1, "Coin", "10"), setting(2, "Lvl", "7"), setting(3, "Coin", "12")});
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        const std::string sql =
            "CREATE TABLE prefs_waiting_applied (journal TEXT PRIMARY KEY NOT NULL, seq INTEGER "
            "NOT NULL) WITHOUT ROWID; INSERT INTO prefs_waiting_applied VALUES ('" +
            journal.filename().string() + "', 2)";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    {
        // Set as the prefs tool would, on the store alone.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(
            sqlite3_exec(db, "INSERT INTO prefs (key, value, checksum) VALUES ('Lvl', '9', NULL)",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
        sqlite3_close(db);
    }
    QuietLog log;
    EXPECT_EQ(listed(file_, log), (Settings{{"Coin", "12"}, {"Lvl", "9"}, {"Volume", "1"}}));
    EXPECT_TRUE(journals().empty());
    EXPECT_EQ(marks(), 0);
    EXPECT_TRUE(log.takeLines().empty());
}

TEST_F(StoreJournalTest, ADamagedJournalIsSetAsideWholeWithAWarning) {
    const fs::path journal = leftJournal({setting(1, "Coin", "10"), setting(2, "Lvl", "7")});
    std::string bytes = test::readBytes(journal);
    bytes[bytes.size() - 2] = static_cast<char>(bytes[bytes.size() - 2] ^ 1);  // in record 2
    test::writeBytes(journal, bytes);
    QuietLog log;
    EXPECT_EQ(listed(file_, log), (Settings{{"Volume", "1"}}));  // record 1 is not applied either
    const std::vector<LogLine> lines = log.takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::Warning);
    EXPECT_NE(lines[0].text.find("damaged (record 2 fails its checksum)"), std::string::npos)
        << lines[0].text;
    EXPECT_NE(lines[0].text.find("none of them was applied"), std::string::npos);
    EXPECT_TRUE(journals().size() == 1 &&
                journals()[0].string().find(".damaged-") != std::string::npos);
    const std::vector<fs::path> aside =
        filesStartingWith(journal.filename().string() + ".damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(test::readBytes(aside[0]), bytes);  // kept as it was, for whoever looks
    // Set aside once: the next opening neither applies nor reports it again.
    QuietLog again;
    EXPECT_EQ(listed(file_, again), (Settings{{"Volume", "1"}}));
    EXPECT_TRUE(again.takeLines().empty());
}

TEST_F(StoreJournalTest, AJournalCutShortAppliesItsWholeRecordsAndDropsTheUnfinishedOne) {
    const fs::path journal =
        leftJournal({setting(1, "Coin", "10"), setting(2, "Lvl", "7"), setting(3, "Coin", "99")});
    std::string bytes = test::readBytes(journal);
    test::writeBytes(journal, bytes.substr(0, bytes.size() - 5));
    QuietLog log;
    EXPECT_EQ(listed(file_, log), (Settings{{"Coin", "10"}, {"Lvl", "7"}, {"Volume", "1"}}));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "saving never finished"));
    EXPECT_TRUE(journals().empty());
}

TEST_F(StoreJournalTest, JournalsLeftByTwoProcessesAreAppliedOldestFirstAndALiveOneIsLeft) {
    leftJournal({setting(1, "Coin", "10"), setting(2, "Lvl", "2")});
    leftJournal({setting(1, "Coin", "20")});
    std::string error;
    auto live = waiting_journal::File::create(file_, error);
    ASSERT_TRUE(live) << error;
    ASSERT_TRUE(live->append(setting(1, "Coin", "30"), error)) << error;
    QuietLog log;
    EXPECT_EQ(listed(file_, log), (Settings{{"Coin", "20"}, {"Lvl", "2"}, {"Volume", "1"}}));
    ASSERT_EQ(journals().size(), 1u);
    EXPECT_EQ(journals()[0], live->path());
    live.reset();  // its process ends
    EXPECT_EQ(listed(file_, log), (Settings{{"Coin", "30"}, {"Lvl", "2"}, {"Volume", "1"}}));
    EXPECT_TRUE(journals().empty());
}

TEST_F(StoreJournalTest, AJournalBeingMadeIsNeverTakenOverByAnotherOpening) {
    // Another opening of the store looks for journals of ended processes all the while: a
    // journal it found before its writer had locked it would read as an empty orphan and be
    // deleted under the writer, whose acknowledged writes then went into a file nobody applies.
    std::atomic<bool> done{false};
    std::thread prober([&] {
        QuietLog log;
        while (!done) waiting_journal::Orphans::take(file_, log);
    });
    int failures = 0, lost = 0;
    for (int i = 0; i < 2000; ++i) {
        std::string error;
        auto file = waiting_journal::File::create(file_, error);
        if (!file || !file->append(setting(1, "Coin", std::to_string(i)), error)) {
            ADD_FAILURE() << error;
            ++failures;
            continue;
        }
        if (!fs::exists(file->path())) ++lost;
        file->remove();
    }
    done = true;
    prober.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(lost, 0);
}

TEST_F(StoreJournalTest, AJournalLeftUnderItsFirstNameHeldNothingAndIsRemoved) {
    // A writer killed between making its journal and naming it had acknowledged nothing; a
    // living one's is its own.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    ASSERT_GT(ended, 0);
    waitpid(ended, nullptr, 0);
    const fs::path fresh =
        dir_.path / ("prefs.sqlite-waiting-" + std::to_string(ended) + "-456.new");
    const fs::path living =
        dir_.path / ("prefs.sqlite-waiting-" + std::to_string(getpid()) + "-789.new");
    std::ofstream(living) << "being made";
    std::ofstream(fresh) << "partial";
    QuietLog log;
    EXPECT_EQ(listed(file_, log), (Settings{{"Volume", "1"}}));
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_TRUE(fs::exists(living));
}

// A write refused after it waited and one refused at once take the same path: both are counted
// and the first refusal of the store's life is the one kept, whichever way its write went.
TEST_F(StoreJournalTest, TheFirstRefusalIsKeptWhetherItsWriteWaitedOrNot) {
    QuietLog log;
    auto store = KeyValueStore::openFile(file_, log);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    auto run = [&](const char* sql) {
        EXPECT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    };
    run("BEGIN IMMEDIATE");
    ASSERT_TRUE(store->set("Coin", "20"));  // waits behind the other writer
    // Which then makes the store refuse every new value before it lets go.
    run("CREATE TRIGGER no_insert BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END");
    run("COMMIT");
    sqlite3_close(other);
    // The committer may refuse it before the flush begins, when flush() answers true: the
    // counts below say it was refused.
    store->flush();
    ASSERT_EQ(store->waitingWrites(), 0u);
    EXPECT_FALSE(store->set("Lvl", "2"));  // refused at once
    EXPECT_EQ(store->failedWriteCount(), 2u);
    EXPECT_EQ(store->writeCount(), 0u);
    const std::optional<std::string> error = store->writeError();
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("\"Coin\""), std::string::npos) << *error;
    EXPECT_TRUE(log.contains(LogLevel::Error, "\"Lvl\""));
}

}  // namespace
}  // namespace ck

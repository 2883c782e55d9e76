// The saved game record and the upgrade tracks: stored forms, loading and saving on the settings
// store, unreadable texts, prices and button labels.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "game/castle/tower.h"
#include "game/core/game_data.h"
#include "game/core/unreadable_record.h"
#include "game/core/update_data.h"
#include "game/core/update_structor.h"
#include "game/weapons/weapon.h"
#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"
#include "tests/support/killed_writer.h"
#include "tests/support/temp_dir.h"

namespace {

// Runs the loading and saving functions of the game record and the upgrade tracks against a
// key-value store, mostly by planting a raw text, loading it, and checking the value, the log
// lines and what the store holds afterwards. The fixture gives each test an empty in-memory store
// and its own log, while the damage and kill tests open a database file because they need data
// that outlives one store object. Write counts are compared before and after loads, so a loader
// that quietly writes shows up even when its result is right. The last tests cover prices and
// button labels, which need no store.
class SavedRecordsTest : public testing::Test {
protected:
    // The body runs after the member initialisers, so the store is already open when echoing is
    // switched off.
    SavedRecordsTest() { log.setEcho(false); }

    // Must stay declared before the store: members are initialised in declaration order and the
    // store's initialiser uses the log. Destruction runs in reverse, so the store goes first.
    ck::Log log;
    std::unique_ptr<ck::KeyValueStore> store = ck::KeyValueStore::openInMemory(log);
};

// Adjacent raw strings join into one line without spaces. The float zero is written as 0, not 0.0.
constexpr const char* kDefaultText =
    R"({"Coin":10,"Lvl":1,"selectedWeapon":0,"selectedTower":0,"WeaponUnlock":0,)"
    R"("TowerUnlock":0,"UnlockTurn":"T","WeaponPurchased":"0","TowerPurchased":"0",)"
    R"("unlockAmount":0})";

// --- the saved game record ---

TEST_F(SavedRecordsTest, NothingStoredGivesTheDefaultRecordAndWritesNothing) {
    const GameData d = loadGameData(*store, log);
    EXPECT_EQ(d.Coin, 10);
    EXPECT_EQ(d.Lvl, 1);
    EXPECT_EQ(d.selectedWeapon, 0);
    EXPECT_EQ(d.selectedTower, 0);
    EXPECT_EQ(d.WeaponUnlock, 0);
    EXPECT_EQ(d.TowerUnlock, 0);
    EXPECT_EQ(d.UnlockTurn, "T");
    EXPECT_EQ(d.WeaponPurchased, "0");
    EXPECT_EQ(d.TowerPurchased, "0");
    EXPECT_EQ(d.unlockAmount, 0.0f);
    // An empty list shows that the defaults were only returned, not written back as a first save.
    EXPECT_TRUE(store->list().empty());
    EXPECT_TRUE(log.takeLines().empty());
}

TEST_F(SavedRecordsTest, StoredFormIsCompactInDeclarationOrder) {
    // The whole text is compared, so renaming, reordering or adding a field breaks this test, as
    // it would change what is stored on players' devices.
    EXPECT_EQ(toJson(GameData{}), kDefaultText);
    saveGameData(*store, GameData{});
    EXPECT_EQ(store->get("GameData", ""), kDefaultText);
}

TEST_F(SavedRecordsTest, RecordRoundTripsFieldByField) {
    GameData d;
    d.Coin = 123456789;
    d.Lvl = 37;
    d.selectedWeapon = 3;
    d.selectedTower = 2;
    d.WeaponUnlock = 3;
    d.TowerUnlock = 2;
    d.UnlockTurn = "W";
    d.WeaponPurchased = "0123";
    d.TowerPurchased = "012";
    d.unlockAmount = 0.35f;
    saveGameData(*store, d);
    EXPECT_EQ(loadGameData(*store, log), d);
    // 0.35f has to be written with the fewest digits that read back to the same float, not as its
    // widened form 0.3499999940395355.
    EXPECT_NE(store->get("GameData", "").find(R"("unlockAmount":0.35})"), std::string::npos);

    // Never validated: odd values come back as they were stored.
    GameData odd;
    odd.Coin = INT_MIN;
    odd.Lvl = 0;
    odd.UnlockTurn = "";
    // The inner quotes must be escaped in JSON, and the three bytes after them are one UTF-8
    // character that must survive unchanged.
    odd.WeaponPurchased = "he said \"no\" \xE2\x9C\x93";
    // One third has no exact decimal form, so this passes only if enough digits are written to
    // restore the very same float.
    odd.unlockAmount = 1.0f / 3.0f;
    saveGameData(*store, odd);
    EXPECT_EQ(loadGameData(*store, log), odd);
    EXPECT_TRUE(log.takeLines().empty());
}

TEST_F(SavedRecordsTest, ChangingAReturnedRecordChangesNothingStored) {
    saveGameData(*store, GameData{});
    GameData d = loadGameData(*store, log);
    d.Coin = 999;
    // The second load still gives 10, so the 999 went into the caller's copy; only the save below
    // makes it visible to later loads.
    EXPECT_EQ(loadGameData(*store, log).Coin, 10);
    saveGameData(*store, d);
    EXPECT_EQ(loadGameData(*store, log).Coin, 999);
}

struct ReadableCase {
    const char* text;
    GameData expected;
};

// Starts from the default record and applies one change, so a case names just the fields that
// differ. It takes a plain function pointer, so the lambdas passed to it cannot capture anything.
GameData with(void (*change)(GameData&)) {
    GameData d;
    change(d);
    return d;
}

TEST_F(SavedRecordsTest, ReadableTextsFromEarlierWritersLoad) {
    // Member names are case-sensitive: in the text with both "Coin" and "coin" the result is 3,
    // and 99 is ignored as an unknown member. The number 1.2e2 is accepted for an integer because
    // its value is exactly 120. The long 0.3499999940395355 is 0.35f widened to a double, so
    // narrowing it gives 0.35f again.
    const ReadableCase cases[] = {
        // The form the original serializer wrote.
        {R"({"Coin":10,"Lvl":1,"selectedWeapon":0,"selectedTower":0,"WeaponUnlock":0,)"
         R"("TowerUnlock":0,"UnlockTurn":"T","WeaponPurchased":"0","TowerPurchased":"0",)"
         R"("unlockAmount":0.0})",
         GameData{}},
        {R"({"Coin":250,"Lvl":7,"selectedWeapon":1,"selectedTower":0,"WeaponUnlock":2,)"
         R"("TowerUnlock":0,"UnlockTurn":"W","WeaponPurchased":"01","TowerPurchased":"0",)"
         R"("unlockAmount":0.3499999940395355})",
         with([](GameData& d) {
             d.Coin = 250, d.Lvl = 7, d.selectedWeapon = 1, d.WeaponUnlock = 2;
             d.UnlockTurn = "W", d.WeaponPurchased = "01", d.unlockAmount = 0.35f;
         })},
        // Missing members keep their defaults; unknown members and order do not matter.
        {R"({"Lvl":4})", with([](GameData& d) { d.Lvl = 4; })},
        {"{}", GameData{}},
        {R"({"extra":[1,{"x":null}],"Coin":3,"coin":99})", with([](GameData& d) { d.Coin = 3; })},
        // Any JSON number form for the float; integral floats for the integers.
        {R"({"unlockAmount":1,"Coin":1.2e2})",
         with([](GameData& d) { d.unlockAmount = 1.0f, d.Coin = 120; })},
        {R"({"unlockAmount":5E-1})", with([](GameData& d) { d.unlockAmount = 0.5f; })},
    };
    for (const auto& c : cases) {
        store->set("GameData", c.text);
        EXPECT_EQ(loadGameData(*store, log), c.expected) << c.text;
        // The parser is also called directly, so a failure here tells a parsing fault from one in
        // the store or the loader.
        EXPECT_EQ(gameDataFromJson(c.text), c.expected) << c.text;
    }
    EXPECT_TRUE(log.takeLines().empty());
    EXPECT_FALSE(store->has("GameData.unreadable"));
}

TEST_F(SavedRecordsTest, UnreadableTextGivesTheDefaultAndIsKeptForRecovery) {
    // One unusable member rejects the whole record, even when the text is valid JSON. Numbers are
    // not rounded or clamped: 10.5 is no integer, 2147483648 is one more than a 32-bit int holds,
    // and 1e39 is beyond the largest float, about 3.4e38. A null counts as a wrong type, not as a
    // missing member.
    const char* cases[] = {
        "not json",
        "",
        "[1,2]",
        R"({"Coin":10)",
        R"({"Coin":"10"})",
        R"({"Coin":10.5})",
        R"({"Coin":2147483648})",
        R"({"Lvl":null})",
        R"({"UnlockTurn":5})",
        R"({"WeaponPurchased":123})",
        R"({"unlockAmount":"0.5"})",
        R"({"unlockAmount":1e39})",
    };
    // Counts the backups made so far. The first text is kept under "GameData.unreadable", the
    // second under "GameData.unreadable.2", and so on.
    std::int64_t n = 0;
    for (const char* text : cases) {
        store->set("GameData", text);
        EXPECT_FALSE(gameDataFromJson(text)) << text;
        EXPECT_EQ(loadGameData(*store, log), GameData{}) << text;
        // Each different text gets the next backup key; the earlier ones stay.
        const std::string backup = unreadableBackupKey("GameData", ++n);
        EXPECT_TRUE(log.contains(ck::LogLevel::Warning, "\"GameData\"")) << text;
        EXPECT_TRUE(log.contains(ck::LogLevel::Warning, "\"" + backup + "\"")) << text;
        EXPECT_EQ(store->find(backup), text);
        // The first backup is checked again in every round, so a later text that overwrote it
        // would be caught.
        EXPECT_EQ(store->find("GameData.unreadable"), cases[0]);
        EXPECT_EQ(store->find("GameData"), text);  // only a save replaces it
        // Empties the log, so that a warning from this round cannot satisfy the checks of the
        // next.
        log.takeLines();
    }
}

TEST_F(SavedRecordsTest, SavingAfterAnUnreadableLoadKeepsTheBackup) {
    store->set("GameData", R"({"Coin":"lots"})");
    GameData d = loadGameData(*store, log);
    d.Coin += 4;
    saveGameData(*store, d);
    // The default of 10 plus 4 gives 14, so play went on from the default record and the save
    // replaced the unreadable text. The backup has its own key and is untouched by that save.
    EXPECT_EQ(loadGameData(*store, log).Coin, 14);
    EXPECT_EQ(store->find("GameData.unreadable"), R"({"Coin":"lots"})");
}

TEST_F(SavedRecordsTest, RepeatedLoadsOfAnUnreadableRecordWriteTheBackupOnce) {
    store->set("GameData", "garbage");
    const auto before = store->writeCount();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(loadGameData(*store, log), GameData{});
    // Five loads cost one write: the first stores the backup, and the others find the same text
    // already kept.
    EXPECT_EQ(store->writeCount(), before + 1);
    // A different unreadable text is kept beside the first one, not over it.
    store->set("GameData", "other garbage");
    loadGameData(*store, log);
    loadGameData(*store, log);
    // Two writes more: the set above and one backup for the new text. The second load adds none.
    EXPECT_EQ(store->writeCount(), before + 3);
    EXPECT_EQ(store->find("GameData.unreadable"), "garbage");
    EXPECT_EQ(store->find("GameData.unreadable.2"), "other garbage");
    // The first text coming back again finds its backup and writes nothing.
    store->set("GameData", "garbage");
    loadGameData(*store, log);
    // Only the set above is counted. The loader has to compare with every backup, not just the
    // newest, or it would store "garbage" a second time under a third key.
    EXPECT_EQ(store->writeCount(), before + 4);
    EXPECT_FALSE(store->has("GameData.unreadable.3"));
    // The first backup key carries no number; later ones end in theirs.
    EXPECT_EQ(unreadableBackupKey("UpdateInfo1"), "UpdateInfo1.unreadable");
    EXPECT_EQ(unreadableBackupKey("UpdateInfo1", 12), "UpdateInfo1.unreadable.12");
}

TEST_F(SavedRecordsTest, ReadingNeverWritesAReadableRecord) {
    for (int round = 0; round < 2; ++round) {  // with nothing stored, then with stored records
        // Taken anew in each round, so the saves at the end of the first round, which supply the
        // records for the second, are not counted against the loads.
        const auto before = store->writeCount();
        loadGameData(*store, log);
        for (int id = 0; id < kTrackCount; ++id) loadTrack(*store, log, id);
        EXPECT_EQ(store->writeCount(), before);
        saveGameData(*store, GameData{});
        for (int id = 0; id < kTrackCount; ++id) saveTrack(*store, id, defaultTrack(id));
    }
}

// --- the upgrade tracks ---

TEST(UpdateStructorTest, NewRecordsAndTheDataAsset) {
    // A blank record starts at level 1 with a maximum of 0, unlike the default tracks, which start
    // at level 0 with a maximum of 10.
    const UpdateStructor fresh;
    EXPECT_EQ(fresh.fieldName, "");
    EXPECT_EQ(fresh.maxLevel, 0);
    EXPECT_EQ(fresh.currentLevel, 1);
    EXPECT_EQ(fresh.step, 0.0f);
    EXPECT_EQ(fresh.unitPrice, 0.0f);

    // The asset supplies names only; its numbers are those of a blank record. The maximum and step
    // of a playable track come from defaultTrack.
    const UpdateData asset;
    ASSERT_EQ(asset.updateInfo.size(), 3u);
    const char* names[] = {"FireRate", "TowerHP", "Rage"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(asset.updateInfo[i], (UpdateData::UpdateStructor{names[i], 0, 1, 0.0f, 0.0f}));
    }
}

TEST_F(SavedRecordsTest, FreshInstallTracksAreTheDefaultsAndNothingIsWritten) {
    // Indexed by track id, so the order matters: 0 is the fire rate, 1 the tower and 2 the rage.
    const UpdateStructor expected[] = {
        {"FireRate", 10, 0, 0.05f, 0.0f},
        {"TowerHP", 10, 0, 0.2f, 0.0f},
        {"Rage", 10, 0, 0.05f, 0.0f},
    };
    for (int id = 0; id < kTrackCount; ++id) {
        EXPECT_EQ(defaultTrack(id), expected[id]);
        EXPECT_EQ(loadTrack(*store, log, id), expected[id]);
    }
    EXPECT_TRUE(store->list().empty());
    EXPECT_TRUE(log.takeLines().empty());
}

TEST_F(SavedRecordsTest, TracksAreStoredUnderTheirKeysAndRoundTrip) {
    UpdateStructor castle = defaultTrack(kTowerHPTrack);
    castle.currentLevel = 3;
    saveTrack(*store, kTowerHPTrack, castle);
    // The key is "UpdateInfo" followed by the track id, here 1. As with the game record, member
    // order and the short number forms are part of the stored format.
    EXPECT_EQ(store->get("UpdateInfo1", ""),
              R"({"fieldName":"TowerHP","maxLevel":10,"currentLevel":3,"step":0.2,"unitPrice":0})");
    EXPECT_EQ(loadTrack(*store, log, kTowerHPTrack), castle);
    EXPECT_EQ(loadTrack(*store, log, kFireRateTrack), defaultTrack(kFireRateTrack));

    UpdateStructor rage = defaultTrack(kRageTrack);
    rage.currentLevel = 10;
    // 0.125 differs from the track's default step of 0.05, so a loader that put the default back
    // would fail here.
    rage.step = 0.125f;
    saveTrack(*store, kRageTrack, rage);
    EXPECT_EQ(loadTrack(*store, log, kRageTrack), rage);
    // Two tracks were saved. The fire-rate track was only loaded, and must not have been stored by
    // that.
    EXPECT_EQ(store->list().size(), 2u);
}

TEST_F(SavedRecordsTest, TrackTextsOfTheOriginalSerializerLoad) {
    store->set(
        "UpdateInfo1",
        R"({"fieldName":"TowerHP","maxLevel":10,"currentLevel":3,"step":0.2,"unitPrice":0.0})");
    // The long step is 0.05f widened to a double; narrowing it must give exactly 0.05f, or the
    // comparison below fails.
    store->set("UpdateInfo0", R"({"fieldName":"FireRate","maxLevel":10,"currentLevel":9,)"
                              R"("step":0.05000000074505806,"unitPrice":0.0})");
    EXPECT_EQ(loadTrack(*store, log, kTowerHPTrack),
              (UpdateStructor{"TowerHP", 10, 3, 0.2f, 0.0f}));
    EXPECT_EQ(loadTrack(*store, log, kFireRateTrack),
              (UpdateStructor{"FireRate", 10, 9, 0.05f, 0.0f}));
    EXPECT_TRUE(log.takeLines().empty());
}

TEST_F(SavedRecordsTest, MissingTrackMembersComeFromTheTrackDefault) {
    store->set("UpdateInfo2", R"({"currentLevel":4})");
    // The gaps are filled from the rage track's own defaults. A blank record would give an empty
    // name, a maximum of 0 and a step of 0 instead.
    EXPECT_EQ(loadTrack(*store, log, kRageTrack), (UpdateStructor{"Rage", 10, 4, 0.05f, 0.0f}));
}

TEST_F(SavedRecordsTest, UnreadableTrackGivesTheDefaultAndIsKept) {
    std::int64_t n = 0;
    // These texts cannot be read as a track at all, so the whole record is dropped and backed up.
    // A text that parses but holds unusable numbers is repaired field by field instead, as the
    // TrackRepair cases show.
    for (const char* text : {"{", R"({"currentLevel":"3"})", R"({"step":[0.2]})"}) {
        store->set("UpdateInfo1", text);
        EXPECT_EQ(loadTrack(*store, log, kTowerHPTrack), defaultTrack(kTowerHPTrack)) << text;
        const std::string backup = unreadableBackupKey("UpdateInfo1", ++n);
        EXPECT_TRUE(log.contains(ck::LogLevel::Warning, "\"" + backup + "\"")) << text;
        EXPECT_EQ(store->find(backup), text);
        log.takeLines();
    }
}

// One stored track text with the record that loading it must give.
struct RepairCase {
    const char* name;
    int id;
    const char* text;
    UpdateStructor expected;
    std::size_t warnings;  // one line per repair
};

// GoogleTest calls this to describe a parameter, which would otherwise be printed as raw bytes.
void PrintTo(const RepairCase& c, std::ostream* os) {
    *os << c.name;
}

}  // namespace

// Stands outside the unnamed namespace so that GoogleTest finds it by argument-dependent lookup; a
// failed comparison then prints the track as JSON.
void PrintTo(const UpdateStructor& t, std::ostream* os) {
    *os << toJson(t);
}

namespace {

// Holds no state; each case builds its own log and store in the test body.
class TrackRepair : public testing::TestWithParam<RepairCase> {};

TEST_P(TrackRepair, ALoadedTrackIsHeldToWhatTheGameCanUseAndTheTextIsLeft) {
    const RepairCase& c = GetParam();
    ck::Log log;
    log.setEcho(false);
    auto store = ck::KeyValueStore::openInMemory(log);
    const std::string key(trackKey(c.id));
    store->set(key, c.text);
    // Read after the text was planted, so only writes made by the load itself could change it.
    const auto writes = store->writeCount();

    const UpdateStructor t = loadTrack(*store, log, c.id);

    EXPECT_EQ(t, c.expected);
    // Counting the warnings checks that each repair is reported once. A correct result with a
    // missing or doubled line still fails.
    std::size_t warnings = 0;
    for (const auto& line : log.takeLines()) {
        if (line.level != ck::LogLevel::Warning) continue;
        ++warnings;
        EXPECT_NE(line.text.find("\"" + key + "\""), std::string::npos) << line.text;
    }
    EXPECT_EQ(warnings, c.warnings);
    EXPECT_EQ(store->get(key, ""), c.text);  // the next purchase writes the repaired record
    EXPECT_EQ(store->writeCount(), writes);
    // What the game derives from it is finite and in range at every level a purchase can reach.
    for (const std::int32_t level : {0, t.currentLevel, t.maxLevel}) {
        UpdateStructor at = t;
        at.currentLevel = level;
        if (c.id == kFireRateTrack) {
            const float interval = fireIntervalFor(0.1f, at);
            // The base interval is 0.1, and upgrades may only shorten it. Zero or less would be no
            // usable time between shots.
            EXPECT_TRUE(std::isfinite(interval) && interval > 0 && interval <= 0.1f) << interval;
        } else {
            // Castle hit points and the rage duration share the raising formula.
            const float hp = towerMaxHp(100, at);
            // The upper bound is the base of 100 times a million, the same limit that fixes the
            // held maximum levels in the cases below.
            EXPECT_TRUE(std::isfinite(hp) && hp >= 100 && hp <= 1e8f) << hp;
        }
        EXPECT_GE(trackPrice(c.id, level), 0);
    }
}

// The highest level allowed with a step of 0.2: 0.2 × 4999995 = 999999, plus 1 makes exactly a
// million.
constexpr std::int32_t kHeldCastleMax = 4999995;  // 1 + 0.2 L stays within a million times

// The last number of a case counts its repairs. The overflowing castle needs three, for step,
// maximum and level, while the overflowing rage needs two because level 5 is already in range. The
// fire maximum falls from 100 to 19, the last whole level for which 0.05 × level stays below 1,
// and level 50 follows it down. A step of 0 is left alone, as it merely makes upgrades
// ineffective.
INSTANTIATE_TEST_SUITE_P(
    DamagedTracks, TrackRepair,
    testing::Values(
        RepairCase{"fine odd track", kRageTrack,
                   R"({"fieldName":"x","maxLevel":12,"currentLevel":12,"step":0.125})",
                   {"x", 12, 12, 0.125f, 0}, 0},
        RepairCase{"step zero", kFireRateTrack, R"({"step":0,"currentLevel":3})",
                   {"FireRate", 10, 3, 0, 0}, 0},
        RepairCase{"level -3", kTowerHPTrack, R"({"currentLevel":-3})",
                   {"TowerHP", 10, 0, 0.2f, 0}, 1},
        RepairCase{"level past the maximum", kRageTrack, R"({"maxLevel":4,"currentLevel":9})",
                   {"Rage", 4, 4, 0.05f, 0}, 1},
        RepairCase{"rage step -1", kRageTrack, R"({"step":-1,"currentLevel":2})",
                   {"Rage", 10, 2, 0.05f, 0}, 1},
        RepairCase{"castle step -1 and level -1", kTowerHPTrack,
                   R"({"step":-1,"currentLevel":-1})", {"TowerHP", 10, 0, 0.2f, 0}, 2},
        RepairCase{"negative maximum", kTowerHPTrack, R"({"maxLevel":-5,"currentLevel":2})",
                   {"TowerHP", 10, 2, 0.2f, 0}, 1},
        RepairCase{"fire step that turns the interval negative", kFireRateTrack,
                   R"({"step":0.2,"currentLevel":4})", {"FireRate", 10, 4, 0.05f, 0}, 1},
        RepairCase{"fire maximum beyond the default step", kFireRateTrack,
                   R"({"maxLevel":100,"currentLevel":50})", {"FireRate", 19, 19, 0.05f, 0}, 2},
        RepairCase{"overflowing castle", kTowerHPTrack,
                   R"({"maxLevel":2147483647,"currentLevel":2147483646,"step":3.4e38})",
                   {"TowerHP", kHeldCastleMax, kHeldCastleMax, 0.2f, 0}, 3},
        RepairCase{"overflowing rage", kRageTrack,
                   R"({"maxLevel":2147483647,"currentLevel":5,"step":1e30})",
                   {"Rage", 19999981, 5, 0.05f, 0}, 2}),
    [](const testing::TestParamInfo<RepairCase>& i) {
        // GoogleTest accepts only letters, digits and underscores in a test name, so other
        // characters become underscores: "level -3" turns into "level__3". Names must stay
        // distinct after that replacement.
        std::string name;
        for (const char* p = i.param.name; *p; ++p) name += std::isalnum(*p) ? *p : '_';
        return name;
    });

TEST_F(SavedRecordsTest, UnknownTrackIds) {
    // The valid ids are 0 to 2, so these lie just below, just above and far above them.
    for (int id : {-1, 3, INT_MAX}) {
        saveTrack(*store, id, defaultTrack(kRageTrack));
        EXPECT_TRUE(store->list().empty()) << id;
        // An unknown id gives a blank record, not the defaults of some track, and its save has
        // stored nothing.
        EXPECT_EQ(loadTrack(*store, log, id), UpdateStructor{}) << id;
        EXPECT_TRUE(log.contains(ck::LogLevel::Warning, std::to_string(id))) << id;
        EXPECT_EQ(trackKey(id), "") << id;
        EXPECT_EQ(trackPrice(id, 3), 0) << id;
        // Cleared in each round, so the number looked for next cannot be found in an older line.
        log.takeLines();
    }
}

TEST(DamagedRecordTest, ADamagedRecordWithoutAPreviousVersionIsKeptAndTheDefaultUsed) {
    const ck::test::TempDir temp("ck-dmg");
    ASSERT_FALSE(temp.path.empty());
    const std::filesystem::path dir = temp.path, file = dir / "prefs.sqlite";
    ck::Log log;
    log.setEcho(false);
    UpdateStructor castle = defaultTrack(kTowerHPTrack);
    castle.currentLevel = 6;
    {
        // The inner scope closes the store before the test opens the same file with its own SQLite
        // connection.
        auto store = ck::KeyValueStore::openFile(file, log);
        GameData d;
        d.Coin = 500;
        ASSERT_TRUE(saveGameData(*store, d));  // once: no previous version
        ASSERT_TRUE(saveTrack(*store, kTowerHPTrack, defaultTrack(kTowerHPTrack)));
        // The second save of this track makes the first one, at level 0, its previous version. The
        // game record above is saved once and has none.
        ASSERT_TRUE(saveTrack(*store, kTowerHPTrack, castle));
    }
    // "fieldName" turned into "fieldNaxe" and a coin digit changed, as a flipped byte would.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Only the value column is changed, so the checksum stored with each record no longer fits.
    // Both texts are still valid JSON; without the checksum, 900 coins would load as if they had
    // been earned.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE prefs SET value = replace(value, '500', '900') "
                           "WHERE key = 'GameData';"
                           "UPDATE prefs SET value = replace(value, 'fieldName', 'fieldNaxe') "
                           "WHERE key = 'UpdateInfo1'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    auto store = ck::KeyValueStore::openFile(file, log);
    EXPECT_EQ(loadGameData(*store, log), GameData{});
    const auto kept = store->find("GameData.unreadable");
    ASSERT_TRUE(kept.has_value());
    // The backup holds the text as found, with the wrong 900, so that nothing is lost for a later
    // recovery.
    EXPECT_NE(kept->find("\"Coin\":900"), std::string::npos) << *kept;
    EXPECT_TRUE(log.contains(ck::LogLevel::Warning, "no sound previous version"));
    // The track falls back to the level it had before its last write, not to its defaults.
    EXPECT_EQ(loadTrack(*store, log, kTowerHPTrack), defaultTrack(kTowerHPTrack));
    // The previous version equals the track's default here, so the value alone cannot tell which
    // one was used. This warning, and the absence of a backup below, show that it was the previous
    // version.
    EXPECT_TRUE(log.contains(ck::LogLevel::Warning, "\"UpdateInfo1\" fails its checksum"));
    EXPECT_FALSE(store->has("UpdateInfo1.unreadable"));
}

// What the purchases below have paid for the levels below `level` of track `id`.
std::int64_t paidUpTo(int id, std::int32_t level) {
    std::int64_t paid = 0;
    for (std::int32_t l = 0; l < level; ++l) paid += trackPrice(id, l);
    return paid;
}

TEST(PurchaseKillTest, AKilledPurchaseLeavesBothTheTrackAndTheCoinsOrNeither) {
    const ck::test::TempDir temp("ck-kill");
    ASSERT_FALSE(temp.path.empty());
    const std::filesystem::path dir = temp.path, file = dir / "prefs.sqlite";
    // Fits a 32-bit int, whose limit is 2147483647, and is far more than the purchases cost, so
    // the balance does not run below zero.
    constexpr std::int32_t kCoins = 2'000'000'000;
    constexpr std::int32_t kLevels = 1000;  // step 0 keeps every level's effect in range
    {
        ck::Log log;
        log.setEcho(false);
        auto store = ck::KeyValueStore::openFile(file, log);
        GameData d;
        d.Coin = kCoins;
        saveGameData(*store, d);
        for (int id = 0; id < kTrackCount; ++id) {
            UpdateStructor t = defaultTrack(id);
            t.maxLevel = kLevels;
            // With the default step of 0.05 the loader would cut the fire-rate maximum to 19, as
            // in the repair cases, and the buyer could not reach higher levels.
            t.step = 0;
            saveTrack(*store, id, t);
        }
    }
    // The buyer: the purchase's own read, price and store, reported once it has returned; killed
    // somewhere in its stream, at a moment that differs from run to run.
    const std::uint32_t killAfter = 50 + static_cast<std::uint32_t>(getpid() % 200);
    // The buyer opens its own log and store instead of using any from the test. Its early exits
    // use _exit, which runs no destructors or exit handlers.
    const ck::test::KilledWriter w = ck::test::runAndKill(killAfter, [&](auto report) {
        ck::Log log;
        log.setEcho(false);
        auto store = ck::KeyValueStore::openFile(file, log);
        // A store that is not persistent would leave nothing to examine after the kill. The
        // statuses 3 and 4 appear in the assertion message below and tell the two early failures
        // apart.
        if (!store->persistent()) _exit(3);
        for (std::uint32_t n = 1; n <= kLevels * kTrackCount; ++n) {
            // Takes the tracks in turn: 1, 2, 0, 1 and so on. The 3000 rounds raise each track at
            // most 1000 times, which is its maximum.
            const int id = static_cast<int>(n % kTrackCount);
            UpdateStructor t = loadTrack(*store, log, id);
            GameData d = loadGameData(*store, log);
            // The price belongs to the level being left, so it must be taken before the level is
            // raised. paidUpTo adds up the same prices, and swapping these lines would break the
            // balance check.
            d.Coin -= trackPrice(id, t.currentLevel);
            ++t.currentLevel;
            // The track and the coins go into one call, because two separate saves could be split
            // by the kill.
            if (!savePurchase(*store, id, t, d)) _exit(4);
            // Reported only after the save has returned, so each reported purchase must be found
            // in the file. Reporting earlier would make the lower bound below wrong.
            report(n);
        }
    });
    const std::uint32_t reported = w.reported;
    // If the buyer finished or failed by itself, no purchase was interrupted and the checks below
    // would prove nothing.
    ASSERT_TRUE(w.killed) << "the buyer ended by itself, status " << w.status << ", after "
                          << reported;

    ck::Log log;
    log.setEcho(false);
    auto store = ck::KeyValueStore::openFile(file, log);
    std::int64_t levels = 0, paid = 0;
    for (int id = 0; id < kTrackCount; ++id) {
        const UpdateStructor t = loadTrack(*store, log, id);
        // All tracks start at level 0 and each purchase adds one level, so this sum is the number
        // of purchases stored.
        levels += t.currentLevel;
        paid += paidUpTo(id, t.currentLevel);
    }
    // A level stored without its payment makes the sum too high, by 25 for the first fire-rate
    // level; a payment without its level makes it too low.
    EXPECT_EQ(loadGameData(*store, log).Coin + paid, kCoins);  // no level free, none lost
    EXPECT_GE(levels, reported);
    EXPECT_LE(levels, reported + 1);  // at most the one purchase that had not been reported
    // Falling back to a previous version logs a warning, so an empty log shows that the records
    // were read as last written.
    EXPECT_TRUE(log.takeLines().empty());
}

TEST(TrackPriceTest, PricesRisePerLevel) {
    struct Case {
        int id, level, price;
    };
    // Up to level 9 the rows fit a straight line per track: 25 + 220 × level for the fire rate, 20
    // + 180 × level for the tower and 20 + 40 × level for the rage. Rage at level -1 therefore
    // gives 20 - 40 = -20.
    const Case cases[] = {
        {kFireRateTrack, 0, 25},
        {kTowerHPTrack, 0, 20},
        {kRageTrack, 0, 20},
        {kFireRateTrack, 1, 245},
        {kTowerHPTrack, 1, 200},
        {kRageTrack, 1, 60},
        {kFireRateTrack, 9, 2005},
        {kTowerHPTrack, 9, 1640},
        {kRageTrack, 9, 380},
        // Levels no honest save holds saturate instead of overflowing.
        {kFireRateTrack, INT_MAX, INT_MAX},
        {kRageTrack, INT_MAX, INT_MAX},
        {kTowerHPTrack, INT_MIN, INT_MIN},
        {kRageTrack, -1, -20},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trackPrice(c.id, c.level), c.price) << c.id << " at " << c.level;
    }
}

TEST(UpgradeLabelTest, LabelsPerTrackAndLevel) {
    struct Case {
        int id, level;
        UpgradeLabel expected;
    };
    // Shared by the rows at or past the maximum: the price is blank and both flags are the reverse
    // of a track that can still be bought.
    const UpgradeLabel max{"Max", "", false, true};
    // The fire rate numbers its levels differently from the other two. It shows the current level
    // but at least 1, so levels 0 and 1 both read "Lvl1", while the tower and the rage show the
    // level plus one.
    const Case cases[] = {
        {kFireRateTrack, 0, {"Lvl1", "25", true, false}},
        {kFireRateTrack, 1, {"Lvl1", "245", true, false}},
        {kFireRateTrack, 2, {"Lvl2", "465", true, false}},
        {kFireRateTrack, 9, {"Lvl9", "2005", true, false}},
        {kFireRateTrack, 10, max},
        {kTowerHPTrack, 0, {"Lvl1", "20", true, false}},
        {kTowerHPTrack, 1, {"Lvl2", "200", true, false}},
        {kTowerHPTrack, 2, {"Lvl3", "380", true, false}},
        {kTowerHPTrack, 9, {"Lvl10", "1640", true, false}},
        {kTowerHPTrack, 10, max},
        {kRageTrack, 0, {"Lvl1", "20", true, false}},
        {kRageTrack, 1, {"Lvl2", "60", true, false}},
        {kRageTrack, 2, {"Lvl3", "100", true, false}},
        {kRageTrack, 9, {"Lvl10", "380", true, false}},
        {kRageTrack, 10, max},
        {kRageTrack, 11, max},  // past the maximum as well
    };
    for (const auto& c : cases) {
        UpdateStructor track = defaultTrack(c.id);
        track.currentLevel = c.level;
        EXPECT_EQ(upgradeLabel(c.id, track), c.expected) << c.id << " at " << c.level;
    }
}

TEST(UpgradeLabelTest, TheMaximumComesFromTheRecord) {
    UpdateStructor track = defaultTrack(kTowerHPTrack);
    // A maximum of 3 instead of the default 10 shows that the label reads the record: level 2
    // still offers "Lvl3", and level 3 is already "Max".
    track.maxLevel = 3;
    track.currentLevel = 2;
    EXPECT_EQ(upgradeLabel(kTowerHPTrack, track).levelText, "Lvl3");
    track.currentLevel = 3;
    EXPECT_EQ(upgradeLabel(kTowerHPTrack, track).levelText, "Max");
    track.maxLevel = INT_MAX;
    track.currentLevel = INT_MAX - 1;  // the shown number is at most the maximum: no overflow
    EXPECT_EQ(upgradeLabel(kTowerHPTrack, track).levelText, "Lvl" + std::to_string(INT_MAX));
}

}  // namespace

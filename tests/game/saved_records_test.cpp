// The saved game record and the upgrade tracks: stored forms, loading and saving on the settings
// store, unreadable texts, prices and button labels.

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "game/flow/game_data.h"
#include "game/flow/update_data.h"
#include "game/flow/update_structor.h"
#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"

namespace {

// Moves game records and upgrade tracks between C++ values and the texts of an in-memory store,
// pinning both directions: a save writes one exact compact text, and a load gives a usable value
// even for a text it can't read. For an unreadable text the load returns the default, logs a
// warning and copies the text under the key with ".unreadable" appended, while the original stays
// until a save replaces it. The tests of stored state share this fixture's store and log, which
// are new for every test. Loops that reuse them empty the log with takeLines between cases that
// warn. The price and label tests work on plain values and need neither.
class SavedRecordsTest : public testing::Test {
protected:
    // Several tests provoke warnings on purpose and check them through the log object, so echoing
    // is switched off.
    SavedRecordsTest() { log.setEcho(false); }

    // Declared before the store because the store is opened with it: members are built in this
    // order and destroyed in reverse, so the log outlives the store.
    ck::Log log;
    std::unique_ptr<ck::KeyValueStore> store = ck::KeyValueStore::openInMemory(log);
};

// Compared character for character, so spacing, member order and number form all count. Adjacent
// raw literals join into one text, and a float of 0 is written as 0, not 0.0.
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
    // Loading must not put the default record into the store as a side effect.
    EXPECT_TRUE(store->list().empty());
    // An absent key is the normal first start and gives no warning. A key that holds an empty text
    // is different: it counts as unreadable further down.
    EXPECT_TRUE(log.takeLines().empty());
}

TEST_F(SavedRecordsTest, StoredFormIsCompactInDeclarationOrder) {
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
    // The float is written in its short form, 0.35, not as the longer 0.3499999940395355 that the
    // same float gives when widened to double. The closing brace in the pattern rules out further
    // digits.
    EXPECT_NE(store->get("GameData", "").find(R"("unlockAmount":0.35})"), std::string::npos);

    // Never validated: odd values come back as they were stored.
    GameData odd;
    odd.Coin = INT_MIN;
    odd.Lvl = 0;
    odd.UnlockTurn = "";
    // Holds quotes, which have to be escaped inside the JSON text, and a multi-byte UTF-8
    // character, which has to come back byte for byte.
    odd.WeaponPurchased = "he said \"no\" \xE2\x9C\x93";
    // One third has no finite decimal form, so the text must carry enough digits for the exact
    // same float to be read back. The comparison below allows no tolerance.
    odd.unlockAmount = 1.0f / 3.0f;
    saveGameData(*store, odd);
    EXPECT_EQ(loadGameData(*store, log), odd);
    EXPECT_TRUE(log.takeLines().empty());
}

TEST_F(SavedRecordsTest, ChangingAReturnedRecordChangesNothingStored) {
    saveGameData(*store, GameData{});
    // A load hands out an independent value. The 999 set on it reaches the store through
    // saveGameData and not before, so the load in between still gives 10.
    GameData d = loadGameData(*store, log);
    d.Coin = 999;
    EXPECT_EQ(loadGameData(*store, log).Coin, 10);
    saveGameData(*store, d);
    EXPECT_EQ(loadGameData(*store, log).Coin, 999);
}

// Pairs a stored text with the complete record expected from it, so members the text leaves out
// are compared too.
struct ReadableCase {
    const char* text;
    GameData expected;
};

// Builds an expected record from the defaults, so a table row states just the fields that differ.
// The parameter is a plain function pointer, which means the lambdas passed in can't capture
// anything.
GameData with(void (*change)(GameData&)) {
    GameData d;
    change(d);
    return d;
}

TEST_F(SavedRecordsTest, ReadableTextsFromEarlierWritersLoad) {
    // The 0.3499999940395355 below is 0.35f written out as a double and must narrow back to the
    // same float. The lower-case "coin":99 is an unknown member, as names match by case, so Coin
    // is 3 there.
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
        // The parser returns an optional. An empty one compares unequal to any record, so this
        // also fails if the text is rejected.
        EXPECT_EQ(gameDataFromJson(c.text), c.expected) << c.text;
    }
    // Checked once after the loop, so a warning from any of the texts would show up here.
    EXPECT_TRUE(log.takeLines().empty());
    EXPECT_FALSE(store->has("GameData.unreadable"));
}

TEST_F(SavedRecordsTest, UnreadableTextGivesTheDefaultAndIsKeptForRecovery) {
    // A single bad member rejects the whole record, and null is not treated as missing. 10.5 fails
    // for an integer although 1.2e2 passes as 120, 2147483648 is one above INT_MAX, and 1e39 is
    // beyond the float range, which ends near 3.4e38.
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
    for (const char* text : cases) {
        store->set("GameData", text);
        EXPECT_FALSE(gameDataFromJson(text)) << text;
        EXPECT_EQ(loadGameData(*store, log), GameData{}) << text;
        EXPECT_TRUE(log.contains(ck::LogLevel::Warning, "\"GameData\"")) << text;
        EXPECT_TRUE(log.contains(ck::LogLevel::Warning, "GameData.unreadable")) << text;
        // The store is reused, so the backup must be replaced by each new text. A get with "" as
        // its fallback would pass for the empty text even if no backup existed, which is why find
        // is used.
        EXPECT_EQ(store->find("GameData.unreadable"), text);
        EXPECT_EQ(store->find("GameData"), text);  // only a save replaces it
        // Empties the log so that the next text can't pass on this one's warnings.
        log.takeLines();
    }
}

TEST_F(SavedRecordsTest, SavingAfterAnUnreadableLoadKeepsTheBackup) {
    store->set("GameData", R"({"Coin":"lots"})");
    GameData d = loadGameData(*store, log);
    d.Coin += 4;
    saveGameData(*store, d);
    // The unreadable load gave the default 10 coins and 4 were added, so the saved record holds
    // 14.
    EXPECT_EQ(loadGameData(*store, log).Coin, 14);
    EXPECT_EQ(store->find("GameData.unreadable"), R"({"Coin":"lots"})");
}

TEST_F(SavedRecordsTest, RepeatedLoadsOfAnUnreadableRecordWriteTheBackupOnce) {
    store->set("GameData", "garbage");
    // Taken after the set above, so the difference counts what the loads write and not that set.
    const auto before = store->writeCount();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(loadGameData(*store, log), GameData{});
    // The first load writes the backup; the other four find the same text already there and leave
    // it alone.
    EXPECT_EQ(store->writeCount(), before + 1);
    // A different unreadable text replaces the backup.
    store->set("GameData", "other garbage");
    loadGameData(*store, log);
    loadGameData(*store, log);
    // Three writes since the first count: the first backup, the set of the other text and its own
    // backup. The last load adds none.
    EXPECT_EQ(store->writeCount(), before + 3);
    EXPECT_EQ(store->find("GameData.unreadable"), "other garbage");
}

TEST_F(SavedRecordsTest, ReadingNeverWritesAReadableRecord) {
    for (int round = 0; round < 2; ++round) {  // with nothing stored, then with stored records
        // Read anew in each round, so the saves that end the first round and supply the records
        // for the second are not counted.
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
    // A blank record differs from a track's default: it has level 1 of 0, while defaultTrack gives
    // level 0 of 10.
    const UpdateStructor fresh;
    EXPECT_EQ(fresh.fieldName, "");
    EXPECT_EQ(fresh.maxLevel, 0);
    EXPECT_EQ(fresh.currentLevel, 1);
    EXPECT_EQ(fresh.step, 0.0f);
    EXPECT_EQ(fresh.unitPrice, 0.0f);

    const UpdateData asset;
    ASSERT_EQ(asset.updateInfo.size(), 3u);
    const char* names[] = {"FireRate", "TowerHP", "Rage"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(asset.updateInfo[i], (UpdateData::UpdateStructor{names[i], 0, 1, 0.0f, 0.0f}));
    }
}

TEST_F(SavedRecordsTest, FreshInstallTracksAreTheDefaultsAndNothingIsWritten) {
    // Indexed by track id, so the order of the rows matters: fire rate is 0, tower HP is 1 and
    // rage is 2.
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
    EXPECT_EQ(store->get("UpdateInfo1", ""),
              R"({"fieldName":"TowerHP","maxLevel":10,"currentLevel":3,"step":0.2,"unitPrice":0})");
    EXPECT_EQ(loadTrack(*store, log, kTowerHPTrack), castle);
    // Saving one track leaves the others on their defaults.
    EXPECT_EQ(loadTrack(*store, log, kFireRateTrack), defaultTrack(kFireRateTrack));

    UpdateStructor rage = defaultTrack(kRageTrack);
    rage.currentLevel = 10;
    // Differs from the default step of 0.05, so the round trip shows that the stored step is used
    // rather than filled in again.
    rage.step = 0.125f;
    saveTrack(*store, kRageTrack, rage);
    EXPECT_EQ(loadTrack(*store, log, kRageTrack), rage);
    // Two saves, two keys: the fire rate load above stored nothing.
    EXPECT_EQ(store->list().size(), 2u);
}

TEST_F(SavedRecordsTest, TrackTextsOfTheOriginalSerializerLoad) {
    store->set(
        "UpdateInfo1",
        R"({"fieldName":"TowerHP","maxLevel":10,"currentLevel":3,"step":0.2,"unitPrice":0.0})");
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
    // The gaps are filled from defaultTrack(kRageTrack), which gives a maximum of 10. A blank
    // UpdateStructor would leave it at 0.
    EXPECT_EQ(loadTrack(*store, log, kRageTrack), (UpdateStructor{"Rage", 10, 4, 0.05f, 0.0f}));
}

TEST_F(SavedRecordsTest, UnreadableTrackGivesTheDefaultAndIsKept) {
    for (const char* text : {"{", R"({"currentLevel":"3"})", R"({"step":[0.2]})"}) {
        store->set("UpdateInfo1", text);
        EXPECT_EQ(loadTrack(*store, log, kTowerHPTrack), defaultTrack(kTowerHPTrack)) << text;
        EXPECT_TRUE(log.contains(ck::LogLevel::Warning, "UpdateInfo1.unreadable")) << text;
        EXPECT_EQ(store->find("UpdateInfo1.unreadable"), text);
        log.takeLines();
    }
}

TEST_F(SavedRecordsTest, UnknownTrackIds) {
    // The valid ids are 0 to 2, so -1 and 3 sit directly outside the range. Saving is ignored,
    // loading gives a blank record and a warning with the id, and the price is 0.
    for (int id : {-1, 3, INT_MAX}) {
        saveTrack(*store, id, defaultTrack(kRageTrack));
        EXPECT_TRUE(store->list().empty()) << id;
        EXPECT_EQ(loadTrack(*store, log, id), UpdateStructor{}) << id;
        EXPECT_TRUE(log.contains(ck::LogLevel::Warning, std::to_string(id))) << id;
        EXPECT_EQ(trackKey(id), "") << id;
        EXPECT_EQ(trackPrice(id, 3), 0) << id;
        log.takeLines();
    }
}

TEST(TrackPriceTest, PricesRisePerLevel) {
    struct Case {
        int id, level, price;
    };
    // Each price is a base plus a fixed rise per level: 25 + 220 per level for fire rate, 20 + 180
    // for tower HP, 20 + 40 for rage. Fire rate at level 9 is 25 + 1980 = 2005, and rage at level
    // -1 is 20 - 40 = -20.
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
    const UpgradeLabel max{"Max", "", false, true};
    // Fire rate shows its level but at least 1, so levels 0 and 1 both read Lvl1. The other two
    // show the level plus one. The price text belongs to the current level, and from the maximum
    // of 10 on it is empty.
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
    // With a maximum of 3, level 2 still reads Lvl3 and level 3 reads Max, so the limit is taken
    // from the record and not from the default of 10.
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

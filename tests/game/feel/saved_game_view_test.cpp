// The looks read the saved game once per change of the store: menu frames with the upgrade
// buttons and the shop cards ask the store nothing once the record is parsed, yet show at once a
// record the game writes (a waiting one included) and, on the next frame, one another process
// commits; an unreadable record still reads as the default one, without warnings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/core/game_data.h"
#include "game/feel/cue_support.h"
#include "game/feel/shop_looks.h"
#include "game/feel/upgrade_looks.h"
#include "game/flow/level_manager.h"
#include "game/scene/game_session.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/text_label.h"
#include "tests/game/scene/session_player.h"
#include "tests/support/store_lock_holder.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr float kFrame = 1.0f / 60;

GameData withCoins(std::int32_t coins) {
    GameData d;
    d.Coin = coins;
    return d;
}

// A session whose store is a file, so that another connection can write to it.
class SavedGameViewTest : public testing::Test {
protected:
    SessionOptions options(std::int32_t coins) {
        SessionOptions o = session_test::quietSession();
        o.inMemory = false;
        o.storeFile = file_;
        o.records = {{std::string(kGameDataKey), toJson(withCoins(coins))}};
        return o;
    }
    // Another process's write (the prefs tool's), on a connection of its own.
    void writeFromOutside(const std::string& text) {
        ck::Log quiet;
        quiet.setEcho(false);
        ASSERT_TRUE(ck::KeyValueStore::openFile(file_, quiet)->set(kGameDataKey, text));
    }
    static bool shortOfCoins(GameSession& s, const char* price) {
        const ck::Object* o = s.scene().findByName(price);
        EXPECT_NE(o, nullptr) << price;
        return o && o->get<ck::TextLabel>()->color == UpgradeLooks::kShortOfCoins;
    }

    ck::test::TempDir dir_{"ck-view"};
    std::filesystem::path file_ = dir_.path / "prefs.sqlite";
};

TEST_F(SavedGameViewTest, MenuFramesAskTheStoreNothingOnceTheRecordIsParsed) {
    GameSession s(options(5000));
    // The menu (three upgrade buttons), then the shop (its cards): several looks a frame each.
    for (const char* screen : {"", "Shop"}) {
        if (*screen) {
            ASSERT_EQ(s.tap(screen), "");
        }
        s.advance(kFrame);  // the first frame parses the record
        const ck::KeyValueStore::Queries before = s.store().queries();
        constexpr int kFrames = 20;
        session_test::frames(s, kFrames);
        const ck::KeyValueStore::Queries after = s.store().queries();
        EXPECT_EQ(after.statements, before.statements) << screen;
        // Other processes' commits are looked for once a frame, whatever the number of looks.
        EXPECT_LE(after.changeLooks - before.changeLooks, std::uint64_t{kFrames}) << screen;
        EXPECT_GT(after.changeLooks, before.changeLooks) << screen;
    }
    EXPECT_EQ(s.scene().findByName("ShopWeapon1Price")->get<ck::TextLabel>()->color,
              (ck::Color{1, 1, 1, 1}));  // and the looks did compare the coins
}

TEST_F(SavedGameViewTest, AnotherProcesssWriteShowsOnTheNextFrame) {
    GameSession s(options(5000));
    s.advance(kFrame);
    ASSERT_FALSE(shortOfCoins(s, "UpgradeFireRatePrice"));
    writeFromOutside(toJson(withCoins(22)));  // fire rate costs 25, castle 20
    s.advance(kFrame);
    EXPECT_TRUE(shortOfCoins(s, "UpgradeFireRatePrice"));
    EXPECT_FALSE(shortOfCoins(s, "UpgradeCastlePrice"));
    writeFromOutside(toJson(withCoins(5000)));
    s.advance(kFrame);
    EXPECT_FALSE(shortOfCoins(s, "UpgradeFireRatePrice"));
}

TEST_F(SavedGameViewTest, TheGamesOwnWriteIsReadAtOnceEvenWhenItWaitsForABusyStore) {
    GameSession s(options(5000));
    s.advance(kFrame);
    EXPECT_EQ(savedGameQuietly(s.scene()).Coin, 5000);
    s.levelManager()->SetGameData(withCoins(7));
    EXPECT_EQ(savedGameQuietly(s.scene()).Coin, 7);  // in the same frame
    {
        ck::test::StoreLockHolder other(file_);
        ASSERT_TRUE(other.held());
        s.levelManager()->SetGameData(withCoins(8));
        EXPECT_EQ(s.store().waitingWrites(), 1u);
        EXPECT_EQ(savedGameQuietly(s.scene()).Coin, 8);
        s.advance(kFrame);
        EXPECT_TRUE(shortOfCoins(s, "UpgradeCastlePrice"));
    }
    ASSERT_TRUE(s.store().flush());
    s.advance(kFrame);
    EXPECT_EQ(savedGameQuietly(s.scene()).Coin, 8);
}

TEST_F(SavedGameViewTest, AnUnreadableRecordReadsAsTheDefaultOneWithoutWarnings) {
    GameSession s(options(5000));
    s.advance(kFrame);
    s.log().takeLines();
    for (const char* text : {"not json", "{\"Coin\":\"many\"}"}) {
        writeFromOutside(text);
        session_test::frames(s, 30);
        EXPECT_EQ(savedGameQuietly(s.scene()).Coin, GameData{}.Coin) << text;
        EXPECT_TRUE(shortOfCoins(s, "UpgradeFireRatePrice")) << text;  // 10 coins
    }
    EXPECT_TRUE(s.log().takeLines().empty());
    // The record the rules read is handled as before: kept aside, with its warning.
    EXPECT_EQ(s.levelManager()->GetGameData().Coin, GameData{}.Coin);
    EXPECT_TRUE(s.store().has(std::string(kGameDataKey) + ".unreadable"));
}

}  // namespace

// The line under the heads-up display while saves wait for a store another process holds: empty
// for a moment's wait, "Waiting to save..." once the wait is long enough to tell, empty again once
// the store has taken them; and it sits in the HUD, over every screen.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "game/scene/game_session.h"
#include "game/scene/store_waiting_line.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"
#include "platform/ui/text_label.h"
#include "tests/support/store_lock_holder.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::string line(GameSession& s) {
    s.advance(kFrame);
    ck::Object* o = s.scene().findByName("StoreWaiting");
    ck::TextLabel* t = o ? o->get<ck::TextLabel>() : nullptr;
    return t ? t->text : "<no line>";
}

TEST(StoreWaitingLine, ShowsOnlyWhileSavesHaveWaitedASecondOrMore) {
    ck::test::TempDir dir("ck-waiting-line");
    ASSERT_FALSE(dir.path.empty());
    const auto file = ck::KeyValueStore::defaultFile(dir.path);
    {
        ck::Log log;
        log.setEcho(false);
        ASSERT_TRUE(ck::KeyValueStore::openFile(file, log)->set("GameData", R"({"Coin":500})"));
    }
    SessionOptions options;
    options.storeFile = file;
    options.echoLog = false;
    GameSession s(options);
    EXPECT_EQ(line(s), "");
    ck::Object* o = s.scene().findByName("StoreWaiting");
    ASSERT_NE(o, nullptr);
    ASSERT_NE(o->parent(), nullptr);
    EXPECT_EQ(o->parent()->name(), "hud");

    ck::test::StoreLockHolder other(file);
    ASSERT_TRUE(other.held());
    ASSERT_EQ(s.tap("UpgradeRage"), "");
    EXPECT_EQ(s.store().waitingWrites(), 1u);
    EXPECT_EQ(line(s), "");  // a moment's wait is not news
    std::this_thread::sleep_for(std::chrono::duration<double>(kStoreWaitNoticeSeconds + 0.1));
    EXPECT_EQ(line(s), StoreWaitingLine::kText);
    EXPECT_TRUE(o->activeInHierarchy());
    other.release();
    ASSERT_TRUE(s.store().flush());
    EXPECT_EQ(line(s), "");
}

}  // namespace

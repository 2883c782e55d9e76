// Power cuts: the settings store on a VFS that drops every write made after a file's last sync,
// cut at a different moment of a stream of writes and purchases in each round. Every commit the
// store acknowledged must be there after the restart, and the store must open clean.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"
#include "tests/support/power_cut_vfs.h"
#include "tests/support/temp_dir.h"

namespace ck {
namespace {

namespace fs = std::filesystem;

TEST(PowerCutTest, EveryAcknowledgedCommitSurvivesACutAtAnyMoment) {
    constexpr int kRounds = 40;
    int cutsDuringWork = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        test::TempDir dir("ck-power");
        ASSERT_FALSE(dir.path.empty());
        const fs::path file = dir.path / "prefs.sqlite";
        std::mt19937 random(static_cast<std::uint32_t>(round) * 7919u + 17u);
        std::map<std::string, std::string> acknowledged;
        {
            test::PowerCutVfs vfs;
            // Sometimes during the opening, mostly somewhere in the stream below.
            vfs.cutAfterWrites(std::uniform_int_distribution<std::uint64_t>(0, 500)(random));
            Log log;
            log.setEcho(false);
            auto store = KeyValueStore::openFile(file, log);
            for (int i = 0; i < 150 && !vfs.cut(); ++i) {
                const std::string value = std::to_string(round) + "/" + std::to_string(i) + ":" +
                                          std::string(20 + random() % 300, 'a' + i % 26);
                if (i % 3 == 0) {
                    // A purchase: a track and the saved game record together.
                    const std::string track = "UpdateInfo" + std::to_string(i % 9 / 3);
                    if (store->setAll({{track, "t" + value}, {"GameData", "g" + value}}) &&
                        store->persistent()) {
                        acknowledged[track] = "t" + value;
                        acknowledged["GameData"] = "g" + value;
                    }
                } else {
                    const std::string key = "key" + std::to_string(i % 5);
                    if (store->set(key, value) && store->persistent()) acknowledged[key] = value;
                }
            }
            if (vfs.cut()) ++cutsDuringWork;
            vfs.cutNow();  // whatever closing would write never reaches the disk
            store.reset();
            vfs.restoreDurableFiles();
        }
        Log log;
        log.setEcho(false);
        auto store = KeyValueStore::openFile(file, log);
        ASSERT_TRUE(store->persistent());
        for (const auto& [key, value] : acknowledged) EXPECT_EQ(store->find(key), value) << key;
        EXPECT_FALSE(log.contains(LogLevel::Warning, "moved it aside"));
        EXPECT_FALSE(log.contains(LogLevel::Error, ""));
    }
    EXPECT_GT(cutsDuringWork, kRounds / 2);  // the cuts did land in the middle of the work
}

}  // namespace
}  // namespace ck

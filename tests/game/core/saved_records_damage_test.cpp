// The byte-flip sweep: a store holding every saved record, each written twice, damaged by one
// flipped byte or a truncation of the database file at a few hundred places. The game's stores
// and loaders must start every time, and every record must read as it was last written or as its
// previous version; only a truncation that cuts both copies away may leave a record at its
// default, and then with a warning. Never as some other value.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

#include "game/core/game_data.h"
#include "game/core/update_structor.h"
#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using ck::test::readBytes;
using ck::test::writeBytes;

GameData recordVersion(int v) {
    GameData d;
    d.Coin = 111 * v;
    d.Lvl = 3 * v;
    d.WeaponPurchased = v == 1 ? "01" : "012";
    return d;
}

UpdateStructor trackVersion(int id, int v) {
    UpdateStructor t = defaultTrack(id);
    t.currentLevel = 2 + v;
    return t;
}

// Which version a loaded record is: 2 (last written), 1 (previous), 0 (the default), -1 (other).
template <class T>
int versionOf(const T& loaded, const T& v2, const T& v1, const T& fallback) {
    if (loaded == v2) return 2;
    if (loaded == v1) return 1;
    if (loaded == fallback) return 0;
    return -1;
}

TEST(SavedRecordsDamage, EveryRecordReadsAsWrittenOrAsItsPreviousVersionNeverAsAnother) {
    const ck::test::TempDir temp("ck-flip");
    ASSERT_FALSE(temp.path.empty());
    const std::filesystem::path dir = temp.path, file = dir / "prefs.sqlite";
    {
        ck::Log log;
        log.setEcho(false);
        auto store = ck::KeyValueStore::openFile(file, log);
        for (int v = 1; v <= 2; ++v) {
            ASSERT_TRUE(saveGameData(*store, recordVersion(v)));
            for (int id = 0; id < kTrackCount; ++id)
                ASSERT_TRUE(saveTrack(*store, id, trackVersion(id, v)));
        }
    }  // closing folds the log into the file and removes it
    ASSERT_FALSE(fs::exists(file.string() + "-wal"));
    const std::string pristine = readBytes(file);
    ASSERT_GT(pristine.size(), 0u);

    std::mt19937 random(20261224u);
    constexpr int kFlips = 300, kTruncations = 60;
    int counts[4] = {};  // other, default, previous, written
    for (int n = 0; n < kFlips + kTruncations; ++n) {
        std::string bytes = pristine;
        std::string what;
        if (n < kFlips) {
            // Spread over the whole file, with a random offset inside each stretch.
            const std::size_t stretch = bytes.size() / kFlips;
            const std::size_t at = n * stretch + random() % stretch;
            const auto mask = static_cast<char>(1u << (random() % 8));
            bytes[at] = static_cast<char>(bytes[at] ^ mask);
            what = "flip at " + std::to_string(at);
        } else {
            bytes.resize(random() % bytes.size());
            what = "truncated to " + std::to_string(bytes.size());
        }
        SCOPED_TRACE(what);
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path(), ec);
        writeBytes(file, bytes);

        ck::Log log;
        log.setEcho(false);
        auto store = ck::KeyValueStore::openFile(file, log);
        int lost = 0;
        const int record = versionOf(loadGameData(*store, log), recordVersion(2), recordVersion(1),
                                     GameData{});
        EXPECT_NE(record, -1) << "GameData";
        ++counts[record + 1];
        lost += record == 0;
        for (int id = 0; id < kTrackCount; ++id) {
            const int track = versionOf(loadTrack(*store, log, id), trackVersion(id, 2),
                                        trackVersion(id, 1), defaultTrack(id));
            EXPECT_NE(track, -1) << trackKey(id);
            ++counts[track + 1];
            lost += track == 0;
        }
        // A record is given up only with a warning (or an error when the file could not be used).
        if (lost && getenv("CK_FLIP_DEBUG")) std::cout << what << ": " << lost << " lost\n";
        if (lost) {
            EXPECT_TRUE(log.contains(ck::LogLevel::Warning, "") ||
                        log.contains(ck::LogLevel::Error, ""));
        }
    }
    EXPECT_EQ(counts[0], 0);
    std::cout << "records after " << kFlips << " flips and " << kTruncations
              << " truncations: " << counts[3] << " as written, " << counts[2]
              << " as their previous version, " << counts[1] << " lost to their default\n";
}

}  // namespace

// Cost of one committed write of the settings store: a level end's saved game record (one key)
// and a purchase (a track and the record in one transaction), on a file in the temporary
// directory (TMPDIR; point it at the disk the game's data directory lives on) and, as the floor
// without any sync, in memory. Every file commit is synced to the disk before it returns. Beside
// them, a level end while another process holds the store: the write is synced into the waiting
// journal instead, which is what a frame pays for it then.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"

namespace {

const std::string kRecord =
    R"({"Coin":1234,"Lvl":7,"selectedWeapon":1,"selectedTower":0,"WeaponUnlock":2,)"
    R"("TowerUnlock":1,"UnlockTurn":"W","WeaponPurchased":"01","TowerPurchased":"0",)"
    R"("unlockAmount":0.35})";
const std::string kTrack =
    R"({"fieldName":"TowerHP","maxLevel":10,"currentLevel":3,"step":0.2,"unitPrice":0})";

struct TempStore {
    explicit TempStore(bool inMemory) {
        log.setEcho(false);
        if (inMemory) {
            store = ck::KeyValueStore::openInMemory(log);
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "ck-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
        store = ck::KeyValueStore::openFile(dir / "prefs.sqlite", log);
    }
    ~TempStore() {
        store.reset();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    ck::Log log;
    std::filesystem::path dir;
    std::unique_ptr<ck::KeyValueStore> store;
};

void levelEnd(benchmark::State& state) {
    TempStore t(state.range(0) == 0);
    for (auto _ : state) {
        if (!t.store->set("GameData", kRecord)) state.SkipWithError("the commit failed");
    }
}

void purchase(benchmark::State& state) {
    TempStore t(state.range(0) == 0);
    for (auto _ : state) {
        if (!t.store->setAll({{"UpdateInfo1", kTrack}, {"GameData", kRecord}}))
            state.SkipWithError("the commit failed");
    }
}

void levelEndWhileHeld(benchmark::State& state) {
    TempStore t(false);
    sqlite3* other = nullptr;
    if (sqlite3_open((t.dir / "prefs.sqlite").c_str(), &other) != SQLITE_OK ||
        sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        state.SkipWithError("could not hold the store");
        sqlite3_close(other);
        return;
    }
    for (auto _ : state) {
        if (!t.store->set("GameData", kRecord)) state.SkipWithError("the journal refused it");
    }
    // What waits stays in the journal; the directory goes with it.
    t.store.reset();
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

}  // namespace

// Argument: 1 for the file store, 0 for the in-memory floor.
BENCHMARK(levelEnd)->ArgName("file")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(purchase)->ArgName("file")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(levelEndWhileHeld)->Unit(benchmark::kMicrosecond);

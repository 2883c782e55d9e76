// What the menu's looks pay a frame to read the saved game, on a store file in the temporary
// directory (TMPDIR): each of the three upgrade buttons reading and parsing the record itself
// (the peer), beside the three reading it through the scene's SavedGameView, which looks once for
// another process's commit and keeps the record it parsed while nothing changed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/core/game_data.h"
#include "game/feel/saved_game_view.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/storage/key_value_store.h"

namespace {

constexpr int kLooks = 3;  // the menu's upgrade buttons

struct StoreScene {
    StoreScene() {
        log.setEcho(false);
        std::string pattern = (std::filesystem::temp_directory_path() / "ck-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir = pattern;
        auto opened = ck::KeyValueStore::openFile(dir / "prefs.sqlite", log);
        GameData d;
        d.Coin = 1234;
        opened->set(kGameDataKey, toJson(d));
        store = &scene.adoptSystem(std::shared_ptr<ck::KeyValueStore>(std::move(opened)));
    }
    ~StoreScene() {
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
    ck::Log log;
    std::filesystem::path dir;
    ck::Scene scene;
    ck::KeyValueStore* store = nullptr;
};

void eachLookReadsAndParses(benchmark::State& state) {
    StoreScene s;
    for (auto _ : state) {
        std::int64_t coins = 0;
        for (int i = 0; i < kLooks; ++i) {
            const std::optional<std::string> text = s.store->find(kGameDataKey);
            coins += text ? gameDataFromJson(*text).value_or(GameData{}).Coin : 0;
        }
        benchmark::DoNotOptimize(coins);
    }
}

void looksReadTheView(benchmark::State& state) {
    StoreScene s;
    SavedGameView view;
    for (auto _ : state) {
        ++s.scene.clock().frameCount;  // a new frame: one look for other writers
        std::int64_t coins = 0;
        for (int i = 0; i < kLooks; ++i) coins += view.record(s.scene).Coin;
        benchmark::DoNotOptimize(coins);
    }
}

}  // namespace

BENCHMARK(eachLookReadsAndParses)->Name("menu frame/3 looks read and parse the record (peer)");
BENCHMARK(looksReadTheView)->Name("menu frame/3 looks read the SavedGameView");

// A headless scene of the flow objects as the game builds them (game/scene/flow_objects.h), with
// the engine systems they use, a generator without ordinary enemies (so nothing walks unless a test
// places it) but with a boss template, and exact frame steps. Frames of 0.25 s keep the level
// clock exact in float arithmetic, so the boss frame can be named.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/castle/tower.h"
#include "game/core/game_data.h"
#include "game/core/update_structor.h"
#include "game/enemies/enemy_generator.h"
#include "game/enemies/pool_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/ui_manager.h"
#include "game/scene/flow_objects.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/null_mixer.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/device/random.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/frame_loop.h"
#include "platform/ui/ui_input.h"

namespace flow_test {

inline constexpr float kStep = 0.25f;

class FlowScene;

struct Options {
    GameData record;
    // Castle and rage upgrade levels stored before the game manager loads the tracks.
    int castleLevel = 0;
    int rageLevel = 0;
    bool withGenerator = true;
    FlowValues values;
    // Runs after activation, before the first frame (for listeners that must come first).
    std::function<void(FlowScene&)> beforeFirstFrame;
};

class FlowScene {
public:
    explicit FlowScene(const Options& o = {}) {
        log = &scene.addSystem<ck::Log>();
        log->setEcho(false);
        store = &scene.adoptSystem(
            std::shared_ptr<ck::KeyValueStore>(ck::KeyValueStore::openInMemory(*log)));
        scene.addSystem<ck::Random>(5u);
        mixer = &ck::installMixer(scene, std::make_shared<ck::NullMixer>());
        saveGameData(*store, o.record);
        storeTrack(kTowerHPTrack, o.castleLevel);
        storeTrack(kRageTrack, o.rageLevel);

        flow = buildFlowObjects(scene, o.values);
        if (o.withGenerator) {
            ck::Object& holder = scene.createObject("Templates", nullptr, false);
            boss = scene.createObject("TestBoss", &holder).ref();
            ck::Object& g = scene.createObject("EnemyGenerator", nullptr, false);
            generator = &g.add<EnemyGenerator>();
            generator->bosses = {boss};
        }
        activateFlowObjects(flow);
        if (generator) generator->object().activate();
        if (o.beforeFirstFrame) o.beforeFirstFrame(*this);
        frame();  // first frames: subscriptions, colour, menu texts
    }

    void storeTrack(int id, int level) {
        UpdateStructor t = defaultTrack(id);
        t.currentLevel = level;
        saveTrack(*store, id, t);
    }
    void setRecord(const GameData& d) { saveGameData(*store, d); }
    GameData record() const { return loadGameData(*store, *log); }

    void frame(float seconds = kStep) { loop.advance(seconds); }
    void frames(int n, float seconds = kStep) {
        for (int i = 0; i < n; ++i) loop.advance(seconds);
    }

    GameManager& gm() const { return *flow.gameManager; }
    LevelManager& levels() const { return *flow.levelManager; }
    UIManager& ui() const { return *flow.uiManager; }
    Tower& tower() const { return *flow.tower; }
    PoolManager& pool() const { return *flow.poolManager; }

    // Ends the running level as won: the boss is out and dead, `kills` enemies killed.
    void winNextFrame(int kills = 1) {
        generator->bossGenerated = true;
        gm().enemyCount = 0;
        gm().enemyKilled = kills;
        frame();
    }

    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::Log* log = nullptr;
    ck::KeyValueStore* store = nullptr;
    ck::NullMixer* mixer = nullptr;
    FlowObjects flow;
    EnemyGenerator* generator = nullptr;
    ck::Ref<ck::Object> boss;
    ck::UiInput input{scene};
};

}  // namespace flow_test

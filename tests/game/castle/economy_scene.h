// A headless scene for the economy tests: the flow objects, the game's four weapons with their
// selector, the shop and result screens, the colour queue and (optionally) the ads, all from the
// game's own builders, on a scene with the engine systems they use. The saved record and the three
// tracks are stored before anything is built, as a returning player's would be.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game/castle/shop_controller.h"
#include "game/castle/tower.h"
#include "game/core/game_data.h"
#include "game/core/update_structor.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/ui_manager.h"
#include "game/scene/economy_objects.h"
#include "game/scene/flow_objects.h"
#include "game/scene/result_objects.h"
#include "game/scene/shop_objects.h"
#include "game/scene/upgrade_buttons.h"
#include "game/scene/weapon_objects.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/rage_system.h"
#include "game/weapons/weapon.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/null_mixer.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/device/random.h"
#include "platform/input/pointer_input.h"
#include "platform/input/screen.h"
#include "platform/physics/physics_world.h"
#include "platform/storage/key_value_store.h"
#include "platform/time/frame_loop.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"

namespace economy_test {

inline constexpr float kFrame = 1.0f / 64.0f;  // exact in binary, so timers add up exactly

struct Options {
    GameData record;
    std::int32_t fireRateLevel = 0;
    std::int32_t castleLevel = 0;
    std::int32_t rageLevel = 0;
    float ragePeriod = 2;
    EconomyValues values;
    // When not empty, stored for the track instead of its default record at the level above, as a
    // damaged or edited save would hold it.
    std::string trackTexts[kTrackCount];
    // When not empty, the store is this file instead of one in memory.
    std::filesystem::path storeFile;
};

class EconomyScene {
public:
    explicit EconomyScene(const Options& o = {}) {
        log = &scene.addSystem<ck::Log>();
        log->setEcho(false);
        store = &scene.adoptSystem(std::shared_ptr<ck::KeyValueStore>(
            o.storeFile.empty() ? ck::KeyValueStore::openInMemory(*log)
                                : ck::KeyValueStore::openFile(o.storeFile, *log)));
        random = &scene.addSystem<ck::Random>(3u);
        scene.addSystem<ck::PointerInput>();
        scene.addSystem<ck::PhysicsWorld>();
        scene.addSystem<ck::Screen>(1080, 1920);
        ck::installMixer(scene, std::make_shared<ck::NullMixer>());
        saveGameData(*store, o.record);
        storeTrack(kFireRateTrack, o.fireRateLevel);
        storeTrack(kTowerHPTrack, o.castleLevel);
        storeTrack(kRageTrack, o.rageLevel);
        for (int id = 0; id < kTrackCount; ++id) {
            if (!o.trackTexts[id].empty()) store->set(std::string(trackKey(id)), o.trackTexts[id]);
        }

        flow = buildFlowObjects(scene);
        ck::Object& rageObject = scene.createObject("Rage", nullptr, false);
        rage = &rageObject.add<RageSystem>();
        rage->RagePeriod = o.ragePeriod;
        flow.gameManager->_rageSystem = ck::ref(*rage);
        activateFlowObjects(flow);
        rageObject.activate();

        weapons = buildShopWeapons(scene);
        selector = buildWeaponSelector(scene, weapons, flow.upgradeFireRate);
        bindUpgradeButtons(flow, selector.gunManager);
        shop = buildShopContents(scene, *flow.shop, selector.gunManager, o.values);
        result = buildResultContents(scene, *flow.result, *flow.extraBouns, o.values);
        frame();
    }

    void storeTrack(int id, std::int32_t level) {
        UpdateStructor t = defaultTrack(id);
        t.currentLevel = level;
        saveTrack(*store, id, t);
    }
    void setRecord(const GameData& d) { saveGameData(*store, d); }
    GameData record() const { return loadGameData(*store, *log); }
    void setCoins(std::int32_t coins) {
        GameData d = record();
        d.Coin = coins;
        setRecord(d);
    }

    void frame(float seconds = kFrame) { loop.advance(seconds); }
    void frames(int n, float seconds = kFrame) {
        for (int i = 0; i < n; ++i) loop.advance(seconds);
    }

    // Opens the shop as the menu's Shop control does.
    void openShop() {
        flow.menu->deactivate();
        flow.shop->activate();
    }

    GameManager& gm() const { return *flow.gameManager; }
    LevelManager& levels() const { return *flow.levelManager; }
    Tower& tower() const { return *flow.tower; }
    GunManager& guns() const { return *selector.gunManager; }
    ShopController& shopController() const { return *shop.shop; }
    ck::Button& weaponButton(int id) const { return *shop.weaponButtons.at(id); }
    ck::Button& castleButton(int id) const { return *shop.castleButtons.at(id); }

    static bool childShown(const ck::Button& b, std::size_t index) {
        return b.object().child(index).activeSelf();
    }
    static std::string text(const ck::Button& b, std::size_t index) {
        return b.object().child(index).get<ck::TextLabel>()->text;
    }

    ck::Scene scene;
    ck::FrameLoop loop{scene};
    ck::Log* log = nullptr;
    ck::KeyValueStore* store = nullptr;
    ck::Random* random = nullptr;
    RageSystem* rage = nullptr;
    FlowObjects flow;
    std::vector<ck::Ref<Weapon>> weapons;
    WeaponSelectorObjects selector;
    ShopObjects shop;
    ResultObjects result;
    ck::UiInput input{scene, {1080, 1920}};
};

}  // namespace economy_test

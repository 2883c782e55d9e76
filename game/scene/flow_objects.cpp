// Builders of the flow objects; see flow_objects.h for the layout (the canvas is built in
// flow_canvas.cpp).
#include "game/scene/flow_objects.h"

#include <string>

#include "game/castle/tower.h"
#include "game/enemies/pool_manager.h"
#include "game/flow/audio_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/massage_center.h"
#include "game/flow/ui_manager.h"
#include "game/scene/flow_canvas.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/picture/paint.h"
#include "platform/render/sprite_display.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace {

// Builds the managers, castle, enemy pool, audio and canvas as inactive root objects, collects
// references to them in one FlowObjects, then connects them. wireManager hands the widgets to the
// managers and the tower, and bindPresses attaches the button handlers; both dereference what the
// builders stored, so they run last. The roots stay inactive until activateFlowObjects switches
// them on, which leaves the caller room to finish the setup first.
constexpr ck::Color kCastleRed{0.85f, 0.2f, 0.2f, 1};
constexpr ck::Color kCastleBlue{0.2f, 0.35f, 0.9f, 1};
// Pictures are painted when the scene is built; these sizes are sharp enough on a phone screen
// (a castle covers about a fifth of its width) and keep building quick, which every test does.
constexpr int kCastlePictureWidth = 128, kCastlePictureHeight = 96;

// Resolves the reference at the moment of the call and passes `f` a plain reference, so the
// handlers below need no null checks of their own.
template <class T>
void whenLive(const ck::Ref<T>& r, auto&& f) {
    if (T* t = r.get()) f(*t);
}

// Each id appends one entry to redTowers, blueTowers and towers, so one index means the same skin
// in all three; keep the three appends in step. A castleCount of zero gives no skins and no crown.
void buildCastle(ck::Scene& scene, const FlowValues& values, FlowObjects& flow) {
    ck::Object& castle = scene.createObject("Castle", nullptr, false);
    castle.setTag(std::string(kTowerTag));
    castle.setLocalPosition(values.castlePosition);
    // The box is raised by half its height so that it stands on the castle's position: a trigger 4
    // high is centred at 2 and spans 0 to 4.
    castle
        .add<ck::BoxCollider>(values.castleTriggerSize,
                              ck::Vec3{0, values.castleTriggerSize.y / 2, 0})
        .setTrigger(true);
    Tower& tower = castle.add<Tower>();
    tower.baseHP = values.castleBaseHP;
    tower.blueTaj = ck::Sprite(ck::paint::crown("CrownBlue", 64, kCastleBlue));
    tower.redTaj = ck::Sprite(ck::paint::crown("CrownRed", 64, kCastleRed));
    for (int id = 0; id < values.castleCount; ++id) {
        const std::string n = std::to_string(id);
        // The last argument cycles through 0, 1 and 2, so skin 3 is painted with the same one as
        // skin 0, but under its own picture name.
        tower.redTowers.emplace_back(ck::paint::castle("CastleRed" + n, kCastlePictureWidth,
                                                       kCastlePictureHeight, kCastleRed, id % 3));
        tower.blueTowers.emplace_back(ck::paint::castle("CastleBlue" + n, kCastlePictureWidth,
                                                        kCastlePictureHeight, kCastleBlue, id % 3));
        // Skins start hidden: the castle shows the saved one when it is activated.
        ck::Object& skin = scene.createObject("Castle" + n, &castle, false);
        skin.setLocalPosition({0, values.castleSpriteSize.y / 2, 0});
        skin.add<ck::SpriteDisplay>(tower.blueTowers.back(), values.castleSpriteSize);
        // The crown is a child of skin 0 alone, so it shows and hides with that skin.
        if (id == 0) {
            ck::Object& crown = scene.createObject("Crown", &skin);
            // Measured from the skin's middle: with a skin 6 high the crown's centre is at 3.8,
            // and being 2 high it overlaps the skin's top edge by 0.2. The small z offset keeps
            // the two pictures out of the same plane.
            crown.setLocalPosition({0, values.castleSpriteSize.y / 2 + 0.8f, -0.01f});
            crown.add<ck::SpriteDisplay>(tower.blueTaj, ck::Vec2{2, 2});
        }
        tower.towers.push_back(skin.ref());
    }
    flow.castle = castle.ref();
    flow.tower = ck::ref(tower);
}

void buildAudio(ck::Scene& scene, const FlowValues& values, FlowObjects& flow) {
    ck::Object& audio = scene.createObject("AudioManager", nullptr, false);
    flow.audioManager = ck::ref(audio.add<AudioManager>());
    // Child 0 gets no audio source, so a channel's number equals its child index: audioChildren of
    // 4 gives Reserved and Channel1 to Channel3, three sources in all.
    for (int i = 0; i < values.audioChildren; ++i) {
        ck::Object& child =
            scene.createObject(i == 0 ? "Reserved" : "Channel" + std::to_string(i), &audio);
        if (i > 0) child.add<ck::AudioSource>();
    }
    flow.audio = audio.ref();
}

// Copies references, so a widget replaced later must be wired again. Nothing here is checked for
// null: the managers, castle and canvas must all have been built.
void wireManager(FlowObjects& flow) {
    UIManager& ui = *flow.uiManager;
    ui.nextBullet = flow.nextBullet;
    // The flow keeps these screens as objects while the UI manager takes their images, which sit
    // on the same objects.
    ui.resultPanel = flow.result->getRef<ck::Image>();
    ui.gamePlayPanel = flow.play->getRef<ck::Image>();
    ui.menuPanel = flow.menu->getRef<ck::Image>();
    ui.levelStateInResultMenu = flow.levelStateInResultMenu;
    ui.lvlTXT = flow.lvlTXT;
    ui.coinTXT = flow.coinTXT;
    ui.coinCollectableBTN = flow.coinCollectableBTN;
    flow.levelManager->levelBar = flow.levelBar;
    flow.gameManager->updateRageTarget = flow.upgradeRage;
    flow.tower->healthBar = flow.castleHealth;
    flow.tower->updateTarget = flow.upgradeCastle;
}

// The presses, as the player's taps reach them. Handlers hold Refs, so a destroyed target is
// simply skipped.
void bindPresses(const FlowObjects& flow) {
    // Handlers capture by value from this copy, so they outlive the caller's FlowObjects.
    const FlowObjects f = flow;
    // Play only starts the level; the start control itself switches the screens.
    f.playButton->bindPress([f] {
        // The screens switch before Play() runs, so the level starts with the play screen already
        // active.
        whenLive(f.menu, [](ck::Object& o) { o.deactivate(); });
        whenLive(f.play, [](ck::Object& o) { o.activate(); });
        whenLive(f.uiManager, [](UIManager& ui) { ui.Play(); });
    });
    f.continueButton->bindPress(
        [ui = f.uiManager] { whenLive(ui, [](UIManager& u) { u.Restart(); }); });
    f.pauseButton->bindPress([f] {
        whenLive(f.gameManager, [](GameManager& gm) { gm.PauseTheGame(true); });
        whenLive(f.pauseButton, [](ck::Button& b) { b.object().deactivate(); });
        whenLive(f.pauseShade, [](ck::Object& o) { o.activate(); });
        whenLive(f.resumeButton, [](ck::Button& b) { b.object().activate(); });
    });
    // Undoes each of the four steps of the pause handler; a step added to one needs its opposite
    // in the other, or the buttons and the shade fall out of step with the game.
    f.resumeButton->bindPress([f] {
        whenLive(f.gameManager, [](GameManager& gm) { gm.PauseTheGame(false); });
        whenLive(f.resumeButton, [](ck::Button& b) { b.object().deactivate(); });
        whenLive(f.pauseShade, [](ck::Object& o) { o.deactivate(); });
        whenLive(f.pauseButton, [](ck::Button& b) { b.object().activate(); });
    });
    f.messageOk->bindPress(
        [m = f.massageCenter] { whenLive(m, [](MassageCenter& c) { c.Ok(); }); });
    f.shopButton->bindPress([menu = f.menu, shop = f.shop] {
        whenLive(menu, [](ck::Object& o) { o.deactivate(); });
        whenLive(shop, [](ck::Object& o) { o.activate(); });
    });
    f.shopBack->bindPress([menu = f.menu, shop = f.shop] {
        whenLive(shop, [](ck::Object& o) { o.deactivate(); });
        whenLive(menu, [](ck::Object& o) { o.activate(); });
    });
    // The three upgrade buttons are bound together once the weapon selector exists
    // (upgrade_buttons.h).
}

}  // namespace

FlowObjects buildFlowObjects(ck::Scene& scene, const FlowValues& values) {
    FlowObjects flow;
    // The three managers share one object, so activating flow.manager covers them all.
    ck::Object& manager = scene.createObject("GameManager", nullptr, false);
    flow.gameManager = ck::ref(manager.add<GameManager>());
    flow.levelManager = ck::ref(manager.add<LevelManager>());
    flow.uiManager = ck::ref(manager.add<UIManager>());
    flow.manager = manager.ref();

    buildCastle(scene, values, flow);
    ck::Object& pool = scene.createObject("PoolManager", nullptr, false);
    flow.poolManager = ck::ref(pool.add<PoolManager>());
    flow.pool = pool.ref();
    buildAudio(scene, values, flow);
    buildFlowCanvas(scene, flow);
    wireManager(flow);
    bindPresses(flow);
    return flow;
}

void activateFlowObjects(const FlowObjects& flow) {
    // Activation follows the list: managers first, canvas last. A root destroyed since the build
    // is skipped.
    for (const ck::Ref<ck::Object>& o :
         {flow.manager, flow.pool, flow.audio, flow.castle, flow.canvas}) {
        if (ck::Object* obj = o.get()) obj->activate();
    }
}

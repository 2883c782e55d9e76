// Builders of the flow objects and the screen canvas; see flow_objects.h for the layout.
#include "game/scene/flow_objects.h"

#include <string>

#include "game/castle/tower.h"
#include "game/enemies/pool_manager.h"
#include "game/flow/audio_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/massage_center.h"
#include "game/flow/ui_manager.h"
#include "game/flow/unit_count_text.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/physics/collider.h"
#include "platform/render/paint.h"
#include "platform/render/sprite_display.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"

namespace {

constexpr ck::Color kCastleRed{0.85f, 0.2f, 0.2f, 1};
constexpr ck::Color kCastleBlue{0.2f, 0.35f, 0.9f, 1};
constexpr ck::Color kPanelColour{0.08f, 0.09f, 0.14f, 0.92f};
constexpr ck::Color kButtonColour{0.25f, 0.55f, 0.35f, 1};
constexpr ck::Color kText{1, 1, 1, 1};
constexpr ck::Vec2 kTop{0.5f, 0};
constexpr ck::Vec2 kCentre{0.5f, 0.5f};
constexpr ck::Vec2 kBottom{0.5f, 1};
// Pictures are painted when the scene is built; these sizes are sharp enough on a phone screen
// (a castle covers about a fifth of its width) and keep building quick, which every test does.
constexpr int kCastlePictureWidth = 128, kCastlePictureHeight = 96;

// One picture per kind, shared by every panel and button of the canvas.
struct UiPictures {
    ck::Sprite panel{ck::paint::solid("Panel", kPanelColour)};
    ck::Sprite button{ck::paint::roundedRect("Button", 128, 64, 16, kButtonColour)};
};

ck::Object& uiObject(ck::Scene& scene, const std::string& name, ck::Object& parent,
                     const ck::UiRect& rect, bool active = true) {
    ck::Object& o = scene.createObject(name, &parent, active);
    o.add<ck::UiRect>(rect);
    return o;
}

ck::Image& panel(ck::Scene& scene, const UiPictures& pic, const std::string& name,
                 ck::Object& parent, bool active) {
    ck::Object& o = uiObject(scene, name, parent, ck::UiRect().stretch(), active);
    return o.add<ck::Image>(pic.panel);
}

ck::TextLabel& label(ck::Scene& scene, const std::string& name, ck::Object& parent,
                     const ck::UiRect& rect, std::string text = {}, float size = 56) {
    return uiObject(scene, name, parent, rect).add<ck::TextLabel>(std::move(text), size, kText);
}

// A button with its caption as child 0.
ck::Button& button(ck::Scene& scene, const UiPictures& pic, const std::string& name,
                   ck::Object& parent, const ck::UiRect& rect, const std::string& caption,
                   bool active = true) {
    ck::Object& o = uiObject(scene, name, parent, rect, active);
    o.add<ck::Image>(pic.button);
    ck::Button& b = o.add<ck::Button>();
    label(scene, name + "Caption", o, ck::UiRect().stretch(0, 0, 0, rect.size.y / 2), caption, 48);
    return b;
}

// An upgrade button: child 0 the caption, child 1 the level text, child 2 the price text.
ck::Button& upgradeButton(ck::Scene& scene, const UiPictures& pic, const std::string& name,
                          ck::Object& parent, float y, const std::string& caption) {
    const ck::UiRect rect({0.5f, 0}, {0, y}, {700, 180});
    ck::Button& b = button(scene, pic, name, parent, rect, caption);
    label(scene, name + "Level", b.object(), ck::UiRect({0.25f, 0.75f}, {0, 0}, {300, 70}), "", 44);
    label(scene, name + "Price", b.object(), ck::UiRect({0.75f, 0.75f}, {0, 0}, {300, 70}), "", 44);
    return b;
}

template <class T>
void whenLive(const ck::Ref<T>& r, auto&& f) {
    if (T* t = r.get()) f(*t);
}

void buildCastle(ck::Scene& scene, const FlowValues& values, FlowObjects& flow) {
    ck::Object& castle = scene.createObject("Castle", nullptr, false);
    castle.setTag(std::string(kTowerTag));
    castle.localPosition = values.castlePosition;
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
        tower.redTowers.emplace_back(ck::paint::castle("CastleRed" + n, kCastlePictureWidth,
                                                       kCastlePictureHeight, kCastleRed, id % 3));
        tower.blueTowers.emplace_back(ck::paint::castle("CastleBlue" + n, kCastlePictureWidth,
                                                        kCastlePictureHeight, kCastleBlue, id % 3));
        // Skins start hidden: the castle shows the saved one when it is activated.
        ck::Object& skin = scene.createObject("Castle" + n, &castle, false);
        skin.localPosition = {0, values.castleSpriteSize.y / 2, 0};
        skin.add<ck::SpriteDisplay>(tower.blueTowers.back(), values.castleSpriteSize);
        if (id == 0) {
            ck::Object& crown = scene.createObject("Crown", &skin);
            crown.localPosition = {0, values.castleSpriteSize.y / 2 + 0.8f, -0.01f};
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
    for (int i = 0; i < values.audioChildren; ++i) {
        ck::Object& child =
            scene.createObject(i == 0 ? "Reserved" : "Channel" + std::to_string(i), &audio);
        if (i > 0) child.add<ck::AudioSource>();
    }
    flow.audio = audio.ref();
}

void buildCanvas(ck::Scene& scene, FlowObjects& flow) {
    const UiPictures pic;
    ck::Object& canvas = scene.createObject("Canvas", nullptr, false);
    canvas.add<ck::Canvas>();
    flow.canvas = canvas.ref();

    ck::Object& hud = uiObject(scene, "hud", canvas, ck::UiRect(kTop, {0, 0}, {1080, 140}, kTop));
    flow.coinTXT = ck::ref(
        label(scene, "coinTXT", hud, ck::UiRect({0, 0.5f}, {40, 0}, {400, 100}, {0, 0.5f})));
    flow.lvlTXT = ck::ref(
        label(scene, "lvlTXT", hud, ck::UiRect({1, 0.5f}, {-40, 0}, {400, 100}, {1, 0.5f})));

    ck::Image& menu = panel(scene, pic, "menu", canvas, true);
    flow.menu = menu.object().ref();
    flow.playButton = ck::ref(button(scene, pic, "Play", menu.object(),
                                     ck::UiRect(kCentre, {0, -300}, {600, 200}), "Play"));
    flow.upgradeFireRate =
        ck::ref(upgradeButton(scene, pic, "UpgradeFireRate", menu.object(), 1000, "Fire rate"));
    flow.upgradeCastle =
        ck::ref(upgradeButton(scene, pic, "UpgradeCastle", menu.object(), 1220, "Castle"));
    flow.upgradeRage =
        ck::ref(upgradeButton(scene, pic, "UpgradeRage", menu.object(), 1440, "Rage"));
    flow.shopButton = ck::ref(button(scene, pic, "Shop", menu.object(),
                                     ck::UiRect(kBottom, {0, -80}, {400, 150}, kBottom), "Shop"));

    ck::Image& play = panel(scene, pic, "play", canvas, false);
    play.color = {0, 0, 0, 0};
    play.raycastTarget = false;  // the player aims through the play screen
    flow.play = play.object().ref();
    ck::Object& bar =
        uiObject(scene, "levelBar", play.object(), ck::UiRect(kTop, {0, 170}, {900, 40}, kTop));
    flow.levelBar = ck::ref(bar.add<ck::Slider>(0.0f, 1.0f, 0.0f));
    ck::Object& health = uiObject(scene, "castleHealth", play.object(),
                                  ck::UiRect(kBottom, {0, -60}, {900, 40}, kBottom));
    flow.castleHealth = ck::ref(
        health.add<ck::Image>(ck::Sprite(ck::paint::solid("CastleHealth", {0.3f, 0.9f, 0.4f, 1}))));
    ck::Object& ammo = uiObject(scene, "nextBullet", play.object(),
                                ck::UiRect({1, 1}, {-60, -140}, {120, 120}, {1, 1}));
    flow.nextBullet =
        ck::ref(ammo.add<ck::Image>(ck::Sprite(ck::paint::circle("NextBullet", 64, {1, 1, 1, 1}))));
    flow.unitCount = ck::ref(label(scene, "UnitCount", play.object(),
                                   ck::UiRect({0, 0}, {40, 230}, {300, 60}, {0, 0}), "0", 40));
    play.object().findChild("UnitCount")->add<UnitCountText>().text = flow.unitCount;
    flow.pauseButton = ck::ref(button(scene, pic, "Pause", play.object(),
                                      ck::UiRect({1, 0}, {-40, 230}, {160, 100}, {1, 0}), "II"));
    flow.resumeButton = ck::ref(button(scene, pic, "Resume", play.object(),
                                       ck::UiRect(kCentre, {0, 0}, {500, 200}), "Resume", false));

    ck::Image& result = panel(scene, pic, "result", canvas, false);
    flow.result = result.object().ref();
    flow.levelStateInResultMenu =
        ck::ref(label(scene, "levelStateInResultMenu", result.object(),
                      ck::UiRect(kTop, {0, 300}, {900, 160}, kTop), "", 120));
    flow.coinCollectableBTN = ck::ref(label(scene, "coinCollectableBTN", result.object(),
                                            ck::UiRect(kCentre, {0, -200}, {600, 120}), "", 80));
    flow.continueButton =
        ck::ref(button(scene, pic, "Continue", result.object(),
                       ck::UiRect(kBottom, {0, -120}, {500, 180}, kBottom), "Continue"));
    flow.extraBouns = panel(scene, pic, "extraBouns", result.object(), false).object().ref();

    ck::Image& shop = panel(scene, pic, "shop", canvas, false);
    flow.shop = shop.object().ref();
    flow.shopBack = ck::ref(button(scene, pic, "ShopBack", shop.object(),
                                   ck::UiRect({0, 0}, {40, 160}, {240, 120}, {0, 0}), "Back"));

    // The message box is drawn last so it covers the screens behind it and takes their taps.
    ck::Object& center = uiObject(scene, "MessageCenter", canvas, ck::UiRect().stretch());
    MassageCenter& massage = center.add<MassageCenter>();
    ck::Image& box = panel(scene, pic, "message", center, false);
    flow.message = box.object().ref();
    flow.textBox = ck::ref(
        label(scene, "textBox", box.object(), ck::UiRect(kCentre, {0, -100}, {900, 300}), "", 64));
    massage.textBox = flow.textBox;
    flow.messageOk = ck::ref(button(scene, pic, "MessageOk", box.object(),
                                    ck::UiRect(kCentre, {0, 200}, {400, 160}), "OK"));
    flow.massageCenter = ck::ref(massage);
}

void wireManager(FlowObjects& flow) {
    UIManager& ui = *flow.uiManager;
    ui.nextBullet = flow.nextBullet;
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
    const FlowObjects f = flow;
    // Play only starts the level; the start control itself switches the screens.
    f.playButton->bindPress([f] {
        whenLive(f.menu, [](ck::Object& o) { o.deactivate(); });
        whenLive(f.play, [](ck::Object& o) { o.activate(); });
        whenLive(f.uiManager, [](UIManager& ui) { ui.Play(); });
    });
    f.continueButton->bindPress(
        [ui = f.uiManager] { whenLive(ui, [](UIManager& u) { u.Restart(); }); });
    f.pauseButton->bindPress([f] {
        whenLive(f.gameManager, [](GameManager& gm) { gm.PauseTheGame(true); });
        whenLive(f.pauseButton, [](ck::Button& b) { b.object().deactivate(); });
        whenLive(f.resumeButton, [](ck::Button& b) { b.object().activate(); });
    });
    f.resumeButton->bindPress([f] {
        whenLive(f.gameManager, [](GameManager& gm) { gm.PauseTheGame(false); });
        whenLive(f.resumeButton, [](ck::Button& b) { b.object().deactivate(); });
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
    f.upgradeCastle->bindPress([tower = f.tower, b = f.upgradeCastle] {
        whenLive(tower,
                 [&b](Tower& t) { whenLive(b, [&t](ck::Button& button) { t.UpdateHP(button); }); });
    });
    f.upgradeRage->bindPress([gm = f.gameManager, b = f.upgradeRage] {
        whenLive(gm, [&b](GameManager& g) {
            whenLive(b, [&g](ck::Button& button) { g.UpdateRagePeriod(button); });
        });
    });
    // UpgradeFireRate is bound by the weapon selector's builder, which owns its purchase.
}

}  // namespace

FlowObjects buildFlowObjects(ck::Scene& scene, const FlowValues& values) {
    FlowObjects flow;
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
    buildCanvas(scene, flow);
    wireManager(flow);
    bindPresses(flow);
    return flow;
}

void activateFlowObjects(const FlowObjects& flow) {
    for (const ck::Ref<ck::Object>& o :
         {flow.manager, flow.pool, flow.audio, flow.castle, flow.canvas}) {
        if (ck::Object* obj = o.get()) obj->activate();
    }
}

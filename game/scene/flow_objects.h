// Builders of the flow part of the scene: the manager object (GameManager, LevelManager and
// UIManager), the castle with its trigger collider and skins, the pool, the audio manager with its
// channels, and the screen canvas with the HUD, the panels and the message box. Tests and the full
// scene use the same builders, and the values live in FlowValues.
//
// Layout (names are the scene contract's where it has one):
//   GameManager            GameManager, LevelManager, UIManager
//   Castle                 Tower, trigger BoxCollider, tag "Tower"
//     Castle0              skin 0: SpriteDisplay; child 0 "Crown": SpriteDisplay
//     Castle1, Castle2     skins 1 and 2: SpriteDisplay
//   PoolManager            PoolManager
//   AudioManager           AudioManager; child 0 "Reserved" (not a channel), "Channel1".."ChannelN"
//   Canvas                 Canvas (screen)
//     menu                 Title, Hint, Play, UpgradeFireRate, UpgradeCastle, UpgradeRage, Shop
//     play                 levelBar, castleHealth (over its track), nextBullet, UnitCount, Pause,
//                          PauseShade (shown with Resume), Resume
//     result               levelStateInResultMenu, coinCollectableBTN, Continue, extraBouns
//     shop                 ShopBack (the shop's own content is added by its builder)
//     hud                  coinTXT, lvlTXT (shown on every screen, over the panels)
//     MessageCenter        MassageCenter; child 0 "message": textBox, MessageOk
// Each upgrade button has child 0 its caption, child 1 "<name>Level" and child 2 "<name>Price".
//
// Everything is built inactive. activateFlowObjects activates the manager first (its creation
// gathers the castle and the message box and loads the upgrade tracks, which the castle, weapons
// and rage system read on activation), then the rest; build other game objects after it.
#pragma once

#include <string_view>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ck {
class Button;
class Image;
class Object;
class Scene;
class Slider;
class TextLabel;
}  // namespace ck

class AudioManager;
class GameManager;
class LevelManager;
class MassageCenter;
class PoolManager;
class Tower;
class UIManager;

inline constexpr std::string_view kTowerTag = "Tower";

struct FlowValues {
    // Ten attacks of a walker (10 hit points each) bring an unupgraded castle down; at the top
    // castle level it takes thirty.
    float castleBaseHP = 100;
    // In front of the weapons (z -2) on the enemies' side; the trigger is as wide as the spawn
    // lanes so every walker reaches it, and deep enough that a walker's step never skips it.
    ck::Vec3 castlePosition{0, 0, 2};
    ck::Vec3 castleTriggerSize{16, 8, 3};
    ck::Vec2 castleSpriteSize{10, 7.5f};
    // The shop sells castles 1 and 2; castle 0 is owned from the start.
    int castleCount = 3;
    // Channels 1..4 (child 0 is not a channel, entry 0 is never chosen): three sounds at once, so a
    // few deaths and the rage sound overlap; a fourth is dropped.
    int audioChildren = 5;
};

struct FlowObjects {
    ck::Ref<ck::Object> manager;
    ck::Ref<GameManager> gameManager;
    ck::Ref<LevelManager> levelManager;
    ck::Ref<UIManager> uiManager;

    ck::Ref<ck::Object> castle;
    ck::Ref<Tower> tower;

    ck::Ref<ck::Object> pool;
    ck::Ref<PoolManager> poolManager;

    ck::Ref<ck::Object> audio;
    ck::Ref<AudioManager> audioManager;

    ck::Ref<ck::Object> canvas;
    ck::Ref<ck::Object> menu, play, result, shop, message, extraBouns;
    // Shown with Resume while the game is paused.
    ck::Ref<ck::Object> pauseShade;
    ck::Ref<MassageCenter> massageCenter;

    ck::Ref<ck::Button> playButton, continueButton, pauseButton, resumeButton, messageOk;
    ck::Ref<ck::Button> shopButton, shopBack;
    ck::Ref<ck::Button> upgradeFireRate, upgradeCastle, upgradeRage;
    ck::Ref<ck::Slider> levelBar;
    ck::Ref<ck::Image> castleHealth, nextBullet;
    ck::Ref<ck::TextLabel> coinTXT, lvlTXT, levelStateInResultMenu, coinCollectableBTN, textBox;
    ck::Ref<ck::TextLabel> unitCount;
};

// Builds every flow object inactive and wires their references and button presses, the upgrade
// buttons apart: bindUpgradeButtons (upgrade_buttons.h) binds those once the weapons are built.
FlowObjects buildFlowObjects(ck::Scene& scene, const FlowValues& values = {});

// The manager first, then the pool, audio manager, castle and canvas.
void activateFlowObjects(const FlowObjects& flow);

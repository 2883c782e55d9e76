// Builders of the game's feel: the settings screen and its Settings button, the cue layer over the
// field (hit flashes, the red edge, the rage tint and border, the boss banner), the boss marker on
// the level bar, the feel sounds with their own channels, and the interstitial card.
//
// Layout (names the scene contract lists are marked *):
//   Canvas
//     ... menu, play
//     FeelLayer            the cues; pictures that take no taps, hidden until a cue shows them
//     SettingsSlot         the layout's rectangle; child Settings* (see SettingsPanel)
//     ... result, shop
//     settings*            SoundToggle*, VolumeDown*, SettingsVolume, VolumeUp*, ColourCueToggle*,
//                          DamageNumbersToggle*, HintsToggle*, ReducedMotionToggle*,
//                          VibrationToggle*, DifficultyToggle*, SettingsBack*
//     ... hud, MessageCenter (kept last)
//   levelBar/BossMarker    at three quarters of the bar
//   Feel                   SettingsPanel, HitCues, CastleCues, RageCues, BossCues, InterstitialCard
//   FeelSounds             FeelSounds; children FeelChannel0..N with their audio sources
//   AdCanvas               a screen canvas above the game's; child "interstitial" with
//                          InterstitialClose
#pragma once

#include "platform/core/ref.h"

namespace ck {
class Button;
class Image;
class Object;
class Scene;
}  // namespace ck

struct FlowObjects;
class BossCues;
class CastleCues;
class FeelSounds;
class FirstPlayHints;
class HitCues;
class InterstitialCard;
class RageCues;
class SettingsPanel;

struct FeelObjects {
    ck::Ref<ck::Object> layer;
    ck::Ref<ck::Object> settingsPanel;
    ck::Ref<SettingsPanel> settings;
    ck::Ref<ck::Button> settingsButton, settingsBack, soundToggle, volumeDown, volumeUp,
        colourCueToggle, damageNumbersToggle, hintsToggle, reducedMotionToggle, vibrationToggle,
        difficultyToggle;
    ck::Ref<HitCues> hits;
    ck::Ref<FirstPlayHints> hints;
    ck::Ref<CastleCues> castle;
    ck::Ref<RageCues> rage;
    ck::Ref<BossCues> boss;
    ck::Ref<FeelSounds> sounds;
    ck::Ref<InterstitialCard> interstitial;
    ck::Ref<ck::Object> interstitialCard;
    ck::Ref<ck::Button> interstitialClose;
};

// Builds the feel into a scene whose flow objects are built and active, with the rage meter on the
// play screen. Everything it builds is active (cue pictures start hidden).
FeelObjects buildFeelObjects(ck::Scene& scene, const FlowObjects& flow,
                             const ck::Ref<ck::Image>& rageMeter);

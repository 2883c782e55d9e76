// FeelSounds: the sounds that tell the player what happened, beyond the rules' own (an enemy's
// death, the rage roar, the beam's hum): button taps, a purchase made or refused, a win and a
// loss, shots, counted and deflected hits, the castle's losses, the end of rage mode and the boss.
//
// They play on this object's own channels (its children's audio sources), never on the audio
// manager's, so they cannot take a channel from a rule's sound. On a mixer nobody hears (headless
// runs) nothing is played at all. Shots and hits are limited to one of each per short interval so
// a fast gun stays a patter, not a roar.
#pragma once

#include <vector>

#include "game/core/bullet_type.h"
#include "game/core/level_state.h"
#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class AudioSource;
class Button;
}  // namespace ck

struct EnemyHit;
class LevelManager;

class FeelSounds : public ck::Cloneable<FeelSounds> {
public:
    ck::AudioClipPtr tap, purchaseMade, purchaseRefused, win, lose, shot, hit, deflected,
        castleHit, rageEnd, boss;
    // Per-sound gain under the master volume: shots are quiet, the outcome of a level is not.
    float shotGain = 0.25f, hitGain = 0.5f;
    // Seconds between two shot (or two hit) sounds at the least.
    float repeatGap = 0.06f;

    void onActivate() override;
    void onDeactivate() override;
    void onFirstFrame() override;
    void onFrame() override;

private:
    // Subscribes every handler (on) or takes them all off.
    void listen(bool on);
    void play(const ck::AudioClipPtr& clip, float gain = 1.0f);
    void Tapped(ck::Button& button);
    void Purchase(bool made);
    void LevelEnd(LevelState state);
    void Shot(bulletType colour);
    void Hit(const EnemyHit& hit);
    void CastleHit(float hit, float left);
    void Rage(bool active);
    void Boss();

    std::size_t next_ = 0;
    float sinceShot_ = 1, sinceHit_ = 1;
    bool subscribed_ = false;
    ck::Ref<LevelManager> _subscribedTo;
};

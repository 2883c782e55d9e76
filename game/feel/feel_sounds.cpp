// Feel sounds: who tells them to play, and on which of its own channels.
#include "game/feel/feel_sounds.h"

#include "game/core/game_events.h"
#include "game/feel/cue_support.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/ui_input.h"

// Answers game events with sounds on a pool of child audio sources. This method switches the tap
// and game event handlers on or off together, while the level end is subscribed separately on the
// first frame. Each handler chooses a clip and passes it to play(), which picks the channel. Shots
// and hits are also held back by two real-time timers that the frame step advances.
void FeelSounds::listen(bool on) {
    if (on == subscribed_) return;
    subscribed_ = on;
    ck::UiInput* ui = scene().system<ck::UiInput>();
    setSubscription(on, ui ? &ui->onTap : nullptr, *this, &FeelSounds::Tapped);
    GameEvents* e = gameEvents(scene());
    if (!e) return;
    setSubscription(on, &e->OnPurchase, *this, &FeelSounds::Purchase);
    setSubscription(on, &e->OnShot, *this, &FeelSounds::Shot);
    setSubscription(on, &e->OnEnemyHit, *this, &FeelSounds::Hit);
    setSubscription(on, &e->OnCastleHit, *this, &FeelSounds::CastleHit);
    setSubscription(on, &e->OnRage, *this, &FeelSounds::Rage);
    setSubscription(on, &e->OnBoss, *this, &FeelSounds::Boss);
}

void FeelSounds::onActivate() {
    listen(true);
}

void FeelSounds::onDeactivate() {
    listen(false);
    // Goes through the stored reference, so the handler leaves the same manager it was added to.
    if (LevelManager* lm = _subscribedTo.get()) lm->OnEnd.unsubscribe(*this, &FeelSounds::LevelEnd);
    _subscribedTo.reset();
}

void FeelSounds::onFirstFrame() {
    // The level manager exists by the first frame; its level end is the win or loss sound.
    GameManager* gm = GameManager::instance;
    LevelManager* lm = gm ? gm->_levelManager.get() : nullptr;
    // A reference that is already set means LevelEnd is subscribed; a second subscription is
    // avoided here.
    if (!lm || _subscribedTo) return;
    lm->OnEnd.subscribe(*this, &FeelSounds::LevelEnd);
    _subscribedTo = ck::ref(*lm);
}

void FeelSounds::onFrame() {
    const float dt = cueSeconds(scene());
    // The timers stop growing once they reach 1, so repeatGap must not exceed 1, or the sound
    // could stay blocked.
    if (sinceShot_ < 1) sinceShot_ += dt;
    if (sinceHit_ < 1) sinceHit_ += dt;
}

void FeelSounds::play(const ck::AudioClipPtr& clip, float gain) {
    const ck::AudioMixer* mixer = scene().system<ck::AudioMixer>();
    // Leaving before a channel is chosen keeps next_ unchanged for sounds that will not be heard.
    if (!clip || !mixer || !mixer->heard()) return;
    const std::size_t n = object().childCount();
    if (n == 0) return;
    // A free channel if there is one, else the one used longest ago.
    ck::AudioSource* source = nullptr;
    // The search starts at next_ and wraps round. With 4 children and next_ at 3 it tries 3, 0, 1,
    // 2; if 0 is free, next_ becomes 1.
    for (std::size_t k = 0; k < n && !source; ++k) {
        ck::AudioSource* s = object().child((next_ + k) % n).get<ck::AudioSource>();
        if (s && !s->isPlaying()) {
            source = s;
            next_ = (next_ + k + 1) % n;
        }
    }
    if (!source) {
        // No channel is free, so the one at next_ is reused although it may still be playing.
        source = object().child(next_).get<ck::AudioSource>();
        next_ = (next_ + 1) % n;
    }
    // The chosen child may have no audio source. This sound is then dropped, but next_ has already
    // moved on, so the following one tries another child.
    if (!source) return;
    source->setClip(clip);
    // Channels are shared by all the clips, so loop and volume are set again each time instead of
    // keeping the last sound's values.
    source->setLoop(false);
    source->setVolume(gain);
    source->play();
}

void FeelSounds::Tapped(ck::Button& /*button*/) {
    play(tap, 0.6f);
}

void FeelSounds::Purchase(bool made) {
    play(made ? purchaseMade : purchaseRefused);
}

void FeelSounds::LevelEnd(LevelState state) {
    // Every state other than Win plays the losing sound.
    play(state == LevelState::Win ? win : lose);
}

void FeelSounds::Shot(bulletType /*colour*/) {
    // A skipped shot leaves the timer running, so steady fast fire still sounds once per gap
    // instead of falling silent.
    if (sinceShot_ < repeatGap) return;
    sinceShot_ = 0;
    play(shot, shotGain);
}

void FeelSounds::Hit(const EnemyHit& h) {
    // A kill has the enemy's own death sound.
    if (h.killed || sinceHit_ < repeatGap) return;
    // Counted and deflected hits share this timer, so either kind holds back the other. A kill
    // returns earlier and does not restart it.
    sinceHit_ = 0;
    play(h.counted ? hit : deflected, hitGain);
}

void FeelSounds::CastleHit(float /*hit*/, float /*left*/) {
    play(castleHit, 0.8f);
}

void FeelSounds::Rage(bool active) {
    // The start has the rage system's roar.
    if (!active) play(rageEnd, 0.8f);
}

void FeelSounds::Boss() {
    play(boss);
}

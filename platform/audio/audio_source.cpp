// Source playback requests. The source keeps its own state so the game reads it without asking
// the backend; the mixer advances it and tells the backend what to make heard.

#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_mixer.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"

namespace ck {

AudioSource::AudioSource(const AudioSource& other)
    : Cloneable<AudioSource>(other),
      clip_(other.clip_),
      loop_(other.loop_),
      volume_(other.volume_) {}

void AudioSource::setClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    stop();
    clip_ = std::move(clip);
}

void AudioSource::setVolume(float volume) {
    volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (mixer_ && audible_) mixer_->outputVolume(*this);
}

void AudioSource::playDelayed(float seconds) {
    if (!isActive() || !clip_) return;
    // A mixer installed after this source was activated is picked up at its first request.
    if (!mixer_) {
        mixer_ = scene().system<AudioMixer>();
        if (!mixer_) return;
        mixer_->attach(*this);
    }
    if (audible_) mixer_->outputStop(*this);
    audible_ = false;
    position_ = 0;
    heldFrame_ = scene().clock().frameCount;
    mixer_->countStart(*this);
    if (std::isfinite(seconds) && seconds > 0) {
        state_ = State::Waiting;
        delayLeft_ = seconds;
    } else {
        state_ = State::Playing;
        delayLeft_ = 0;
        audible_ = true;
        mixer_->outputStart(*this);
    }
}

void AudioSource::pause() {
    if (!isPlaying()) return;
    state_ = State::Paused;
    if (audible_ && mixer_) mixer_->outputPause(*this);
}

void AudioSource::resume() {
    if (state_ != State::Paused) return;
    state_ = audible_ ? State::Playing : State::Waiting;
    if (isActive()) heldFrame_ = scene().clock().frameCount;
    if (audible_ && mixer_) mixer_->outputResume(*this);
}

void AudioSource::stop() {
    if (state_ == State::Stopped) return;
    bool wasAudible = audible_;
    state_ = State::Stopped;
    audible_ = false;
    position_ = 0;
    delayLeft_ = 0;
    if (wasAudible && mixer_) mixer_->outputStop(*this);
}

void AudioSource::onActivate() {
    mixer_ = scene().system<AudioMixer>();
    if (mixer_) mixer_->attach(*this);
}

void AudioSource::onDeactivate() {
    stop();
    if (mixer_) mixer_->detach(*this);
    mixer_ = nullptr;
}

}  // namespace ck

// Sound effect channels: the free channel with the highest index takes a sound; a level end
// silences and frees them all.

#include "game/flow/audio_manager.h"

#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "platform/audio/audio_source.h"
#include "platform/core/object.h"

thread_local AudioManager* AudioManager::instance = nullptr;

AudioManager::~AudioManager() {
    if (instance == this) instance = nullptr;
}

void AudioManager::onCreate() {
    instance = this;
}

void AudioManager::onActivate() {
    // The game manager is created before anything else is activated.
    LevelManager* levels =
        GameManager::instance ? GameManager::instance->_levelManager.get() : nullptr;
    if (!levels) return;
    levels->OnEnd.subscribe(*this, &AudioManager::StopAll);
    _subscribedTo = ck::ref(*levels);
}

void AudioManager::onDeactivate() {
    if (LevelManager* levels = _subscribedTo.get()) {
        levels->OnEnd.unsubscribe(*this, &AudioManager::StopAll);
    }
    _subscribedTo.reset();
}

void AudioManager::onFirstFrame() {
    const std::size_t n = object().childCount();
    sources.clear();
    for (std::size_t i = 1; i < n; ++i)
        sources.push_back(object().child(i).getRef<ck::AudioSource>());
}

ck::AudioSource* AudioManager::PlayEffect(std::shared_ptr<const ck::AudioClip> _audio,
                                          bool isLooping, std::uint64_t delay) {
    // From the last entry down to entry 1; entry 0 is never chosen.
    for (std::size_t i = sources.size(); i-- > 1;) {
        ck::AudioSource* source = sources[i].get();
        if (!source || source->isPlaying()) continue;
        source->setLoop(isLooping);
        source->setClip(std::move(_audio));
        source->playDelayed(static_cast<float>(delay));
        return source;
    }
    return nullptr;
}

void AudioManager::StopAll(LevelState /*state*/) {
    for (const auto& entry : sources) {
        if (ck::AudioSource* source = entry.get()) {
            source->pause();
            source->setClip(nullptr);
        }
    }
}

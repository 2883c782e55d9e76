// AudioManager: plays the game's sound effects on a fixed set of channels and silences them all
// at each level end. The channels are the audio sources of the children of its own object from
// child number 1 on (child 0 is not a channel); sounds take the free channel with the highest
// index, and a sound with no free channel is dropped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "game/core/level_state.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class AudioClip;
class AudioSource;
}  // namespace ck

class LevelManager;

class AudioManager : public ck::Cloneable<AudioManager> {
public:
    // The audio manager of the scene: set on creation, cleared when this one is destroyed.
    static thread_local AudioManager* instance;

    // Plays `_audio` on the free channel with the highest index (entry 0 is never chosen) after
    // `delay` seconds; returns that channel, or nullptr when none is free.
    ck::AudioSource* PlayEffect(std::shared_ptr<const ck::AudioClip> _audio, bool isLooping,
                                std::uint64_t delay);
    // Level-end subscriber: pauses every channel and clears its clip, so every channel is free.
    void StopAll(LevelState state);

    void onCreate() override;
    void onActivate() override;
    void onDeactivate() override;
    void onFirstFrame() override;
    ~AudioManager() override;

private:
    // Entry k is the source of child number k + 1; built on the first frame.
    std::vector<ck::Ref<ck::AudioSource>> sources;
    // The level manager whose OnEnd StopAll is subscribed to, so that it leaves the same one.
    ck::Ref<LevelManager> _subscribedTo;
};

// AudioMixer: the system every AudioSource of a scene plays through.
//
// There is one per scene, registered under this type so that sources find it:
//   auto& mixer = ck::installMixer(scene, std::make_shared<ck::NullMixer>());
// The mixer keeps the playback timing of every active source, the same for every backend, so
// games and tests behave the same with sound and without: in beginFrame it advances each playing
// source by the frame's REAL (unscaled) time, so sounds go on while the game is paused by a time
// scale of 0. A source whose playback was requested (or resumed) during a frame is first advanced
// in the next frame's beginFrame, so it is never counted as having played the frame in which it
// started. beginFrame runs before the per-frame hooks, which therefore read this frame's state.
//
// Backends (NullMixer, SdlMixer) only make the sound: the mixer tells them when a source's
// output starts (its delay is over), pauses, resumes, stops or changes volume.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/scene.h"

namespace ck {

class AudioSource;

class AudioMixer : public LoopSystem {
public:
    AudioMixer() = default;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    void beginFrame(const Clock& clock) final;

    // Active sources registered now.
    std::size_t sourceCount() const;
    // Playback requests (play/playDelayed) accepted so far, for one clip name or all.
    int startedCount(std::string_view clipName) const;
    int startedTotal() const { return startedTotal_; }

    // Scales every source's volume on output (the player's sound setting): 0..1, clamped, not
    // finite reads as 0. Playback timing is the same at any master volume.
    void setMasterVolume(float volume);
    float masterVolume() const { return master_; }
    // Whether this backend makes sound a player can hear. Sounds that only add to the feel of the
    // game are skipped when it does not, so a headless run plays exactly what the rules play.
    virtual bool heard() const { return true; }

protected:
    // The source's clip is to be heard from its start (its delay is over).
    virtual void outputStart(AudioSource& source) = 0;
    virtual void outputPause(AudioSource& source) = 0;
    virtual void outputResume(AudioSource& source) = 0;
    // The source's clip is no longer heard: stopped, restarted, deactivated or at its end.
    virtual void outputStop(AudioSource& source) = 0;
    virtual void outputVolume(AudioSource& source) = 0;
    // Once per frame after the sources have advanced (in beginFrame), for backend upkeep.
    virtual void outputFrame() {}
    // Every registered source still present.
    std::vector<AudioSource*> activeSources() const;

private:
    friend class AudioSource;
    void attach(AudioSource& source);
    void detach(AudioSource& source);
    void countStart(const AudioSource& source);
    void advance(AudioSource& source, double seconds);

    struct Entry {
        const AudioSource* key;
        Ref<AudioSource> source;
    };
    std::vector<Entry> sources_;
    std::unordered_map<std::string, int> started_;
    int startedTotal_ = 0;
    float master_ = 1.0f;
};

// Registers `mixer` as the scene's AudioMixer and returns it.
template <class M>
M& installMixer(Scene& scene, std::shared_ptr<M> mixer) {
    M& r = *mixer;
    scene.adoptSystem<AudioMixer>(std::move(mixer));
    return r;
}

}  // namespace ck

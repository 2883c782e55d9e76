// AudioSource: a playback channel on a scene object.
//
// A source plays one clip at a time, once or looping, after an optional delay, at a volume. It
// takes part only while it is active: it registers with the scene's AudioMixer (the system
// registered as AudioMixer, see audio_mixer.h) in onActivate, and stops and unregisters in
// onDeactivate (or at its first play request, when the mixer was installed after it). Play
// requests on an inactive source, without a clip or without a mixer are ignored.
//
// Playback state, as the game sees it:
//   isPlaying()  true from play()/playDelayed() until stop(), or until delay + clip length has
//                passed when not looping (a looping source plays until stopped); false while
//                paused.
//   isPaused()   between pause() and resume()/stop()/play().
//   time()       seconds into the clip (0 while the delay runs and when stopped; wraps when
//                looping).
// Time is real (unscaled) time, advanced by the mixer once per frame from the frame after the one
// in which playback was requested (see AudioMixer).
#pragma once

#include <cstdint>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"

namespace ck {

class AudioMixer;

class AudioSource : public Cloneable<AudioSource> {
public:
    AudioSource() = default;
    // A copy takes the settings (clip, loop, volume), not the playback.
    AudioSource(const AudioSource& other);

    // Changing the clip stops the source; setting the clip it already has changes nothing.
    void setClip(AudioClipPtr clip);
    const AudioClipPtr& clip() const { return clip_; }
    // Read by the mixer while playing: a change takes effect at the next end of the clip.
    void setLoop(bool on) { loop_ = on; }
    bool loop() const { return loop_; }
    // 0..1 (clamped; not finite: 0).
    void setVolume(float volume);
    float volume() const { return volume_; }

    // Plays the clip from its start (restarting it if it was playing or paused).
    void play() { playDelayed(0.0f); }
    // Plays the clip from its start once `seconds` of real time have passed (negative or not
    // finite: no delay). The source counts as playing during the delay.
    void playDelayed(float seconds);
    // Freezes playback (and a running delay) where it is; only while playing.
    void pause();
    // Continues a paused source from where it was frozen.
    void resume();
    void stop();

    bool isPlaying() const { return state_ == State::Waiting || state_ == State::Playing; }
    bool isPaused() const { return state_ == State::Paused; }
    float time() const { return static_cast<float>(position_); }
    // True once the delay is over while playing or paused: the clip is (or would be) heard.
    bool audible() const { return audible_; }

    void onActivate() override;
    void onDeactivate() override;

private:
    friend class AudioMixer;
    enum class State : std::uint8_t { Stopped, Waiting, Playing, Paused };

    AudioClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1.0f;

    AudioMixer* mixer_ = nullptr;  // the scene's mixer while active; systems outlive components
    State state_ = State::Stopped;
    bool audible_ = false;  // past the delay (also while paused)
    double delayLeft_ = 0;
    double position_ = 0;
    std::uint64_t heldFrame_ = 0;  // frame in which playback was last requested or resumed
};

}  // namespace ck

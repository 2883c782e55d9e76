// Playback timing shared by every backend: delays, clip ends and loops, in real time.

#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/audio/audio_source.h"

namespace ck {

// Moves each registered source from waiting to playing to stopped by the unscaled time of the
// frame. Sources register and count their starts here, and beginFrame drops those that are gone,
// advances the rest and then calls outputFrame. State and master volume are written before the
// matching output hook runs, so a backend reads the new values. Attaching a source twice keeps one
// entry.
void AudioMixer::attach(AudioSource& source) {
    for (const Entry& e : sources_)
        if (e.key == &source) return;
    sources_.push_back({&source, ck::ref(source)});
}

void AudioMixer::detach(AudioSource& source) {
    // Compares the stored address, so the entry is found without going through its Ref.
    std::erase_if(sources_, [&](const Entry& e) { return e.key == &source; });
}

void AudioMixer::countStart(const AudioSource& source) {
    // Stops at the largest int, because signed overflow is undefined.
    auto bump = [](int& n) {
        if (n < std::numeric_limits<int>::max()) ++n;
    };
    bump(started_[source.clip()->name()]);
    bump(startedTotal_);
}

int AudioMixer::startedCount(std::string_view clipName) const {
    auto it = started_.find(std::string(clipName));
    return it == started_.end() ? 0 : it->second;
}

void AudioMixer::setMasterVolume(float volume) {
    // Checked before clamping, as clamp would let NaN through; infinity also becomes 0.
    const float v = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    if (v == master_) return;
    master_ = v;
    for (AudioSource* s : activeSources())
        if (s->audible()) outputVolume(*s);
}

std::size_t AudioMixer::sourceCount() const {
    return static_cast<std::size_t>(std::count_if(sources_.begin(), sources_.end(),
                                                  [](const Entry& e) { return bool(e.source); }));
}

std::vector<AudioSource*> AudioMixer::activeSources() const {
    std::vector<AudioSource*> out;
    for (const Entry& e : sources_)
        if (AudioSource* s = e.source.get()) out.push_back(s);
    return out;
}

void AudioMixer::advance(AudioSource& s, double seconds) {
    using State = AudioSource::State;
    if (s.state_ == State::Waiting) {
        s.delayLeft_ -= seconds;
        if (s.delayLeft_ > 0) return;
        // With 0.03 s of delay left and a 0.05 s frame, delayLeft_ is -0.02, so the clip gets 0.02
        // s in this same call.
        seconds = -s.delayLeft_;  // the part of the frame after the delay ran out
        s.delayLeft_ = 0;
        s.state_ = State::Playing;
        s.audible_ = true;
        outputStart(s);
    }
    if (s.state_ != State::Playing) return;
    double length = s.clip_ ? static_cast<double>(s.clip_->frames()) / s.clip_->sampleRate() : 0.0;
    s.position_ += seconds;
    if (s.position_ < length) return;
    if (s.loop_) {
        // A 2 s clip at 2.5 s goes on from 0.5 s, and fmod also covers a frame longer than several
        // loops. An empty clip stays at 0, since fmod by zero gives NaN.
        s.position_ = length > 0 ? std::fmod(s.position_, length) : 0.0;
    } else {
        s.state_ = State::Stopped;
        s.audible_ = false;
        s.position_ = 0;
        outputStop(s);
    }
}

void AudioMixer::beginFrame(const Clock& clock) {
    double dt = std::isfinite(clock.unscaledDeltaTime) && clock.unscaledDeltaTime > 0
                    ? clock.unscaledDeltaTime
                    : 0.0;
    // Must come before the loop, which dereferences each source without a check.
    std::erase_if(sources_, [](const Entry& e) { return !e.source; });
    // Backend hooks never reach game code, so the list cannot change while it is walked.
    for (const Entry& e : sources_) {
        AudioSource& s = *e.source.get();
        if (s.heldFrame_ == clock.frameCount) continue;
        advance(s, dt);
    }
    outputFrame();
}

}  // namespace ck

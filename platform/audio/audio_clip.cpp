// Clip construction: bad sample rates and channel counts fall back rather than divide by zero.

#include "platform/audio/audio_clip.h"

#include <cassert>

namespace ck {
namespace {

// Builds clips whose sample rate and channel count can be divided by. Two factories take finished
// samples and keep whole frames only; the third keeps a function and a promised frame count. Reads
// of samples pass through computeOnce, which runs that function the first time and does nothing
// for clips that have none.
int usableRate(int rate) {
    return rate >= 1 ? rate : 44100;
}
int usableChannels(int channels) {
    return channels >= 1 && channels <= AudioClip::kMaxChannels ? channels : 1;
}

}  // namespace

AudioClip::AudioClip(Key, std::string name, int sampleRate, int channels, Format format)
    : name_(std::move(name)),
      sampleRate_(usableRate(sampleRate)),
      channels_(usableChannels(channels)),
      format_(format) {}

AudioClipPtr AudioClip::fromInt16(std::string name, int sampleRate, int channels,
                                  std::vector<std::int16_t> interleaved) {
    auto clip =
        std::make_shared<AudioClip>(Key{}, std::move(name), sampleRate, channels, Format::Int16);
    // Uses the clip's own channel count, since the constructor may have replaced the argument.
    // Seven stereo samples give 7 / 2 = 3 frames, and the resize then keeps 6.
    clip->frames_ = interleaved.size() / static_cast<std::size_t>(clip->channels_);
    interleaved.resize(clip->frames_ * static_cast<std::size_t>(clip->channels_));
    clip->int16_ = std::move(interleaved);
    return clip;
}

AudioClipPtr AudioClip::fromFloat(std::string name, int sampleRate, int channels,
                                  std::vector<float> interleaved) {
    auto clip =
        std::make_shared<AudioClip>(Key{}, std::move(name), sampleRate, channels, Format::Float32);
    clip->frames_ = interleaved.size() / static_cast<std::size_t>(clip->channels_);
    interleaved.resize(clip->frames_ * static_cast<std::size_t>(clip->channels_));
    clip->float_ = std::move(interleaved);
    return clip;
}

AudioClipPtr AudioClip::fromFloatLater(std::string name, int sampleRate, int channels,
                                       std::size_t frames,
                                       std::function<std::vector<float>()> make) {
    auto clip =
        std::make_shared<AudioClip>(Key{}, std::move(name), sampleRate, channels, Format::Float32);
    // Set up front, so frames() and length() answer without running make.
    clip->frames_ = frames;
    clip->make_ = std::move(make);
    return clip;
}

void AudioClip::computeOnce() const {
    // Threads that read at the same time wait here until the samples are ready. If make_ throws,
    // the flag stays unset and the next read tries again.
    std::call_once(computed_, [this] {
        if (!make_) return;
        float_ = make_();
        make_ = nullptr;  // frees what the code held
        // Fits the result to the promised frames, which sample() checks its index against.
        float_.resize(frames_ * static_cast<std::size_t>(channels_));
    });
}

float AudioClip::sample(std::size_t frame, int channel) const {
    assert(frame < frames_ && channel >= 0 && channel < channels_);
    computeOnce();
    std::size_t i = frame * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(channel);
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
    if (format_ == Format::Int16) return static_cast<float>(int16_[i]) / 32768.0f;
    return float_[i];
}

}  // namespace ck

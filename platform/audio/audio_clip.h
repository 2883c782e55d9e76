// AudioClip: a sound held in memory as PCM samples.
//
// Clips are immutable once made and shared between the sources that play them
// (std::shared_ptr<const AudioClip>). Samples are interleaved by channel, either 16-bit integers
// or floats in -1..1. The game makes its clips in code (platform/audio/synth.h), so it ships no
// sound files. A clip can be made with the code that computes its samples instead of them: they
// are computed, once, when first read, so a run that plays nothing (headless) never pays for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ck {

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
public:
    enum class Format { Int16, Float32 };
    static constexpr int kMaxChannels = 8;

    // A sample rate below 1 is taken as 44100 Hz, a channel count outside 1..kMaxChannels as 1;
    // trailing samples that do not fill a frame of every channel are dropped.
    static AudioClipPtr fromInt16(std::string name, int sampleRate, int channels,
                                  std::vector<std::int16_t> interleaved);
    static AudioClipPtr fromFloat(std::string name, int sampleRate, int channels,
                                  std::vector<float> interleaved);
    // A float clip of `frames` frames whose samples `make` returns when they are first read (cut
    // or padded with silence to frames × channels). It runs once, under a lock.
    static AudioClipPtr fromFloatLater(std::string name, int sampleRate, int channels,
                                       std::size_t frames,
                                       std::function<std::vector<float>()> make);

    const std::string& name() const { return name_; }
    Format format() const { return format_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // Samples per channel.
    std::size_t frames() const { return frames_; }
    // Seconds.
    float length() const { return static_cast<float>(static_cast<double>(frames_) / sampleRate_); }

    // The samples in their own format; the other vector is empty.
    const std::vector<std::int16_t>& int16Samples() const {
        computeOnce();
        return int16_;
    }
    const std::vector<float>& floatSamples() const {
        computeOnce();
        return float_;
    }
    // One sample as a float in -1..1, whatever the format. Frame and channel must be in range.
    float sample(std::size_t frame, int channel) const;

    // Use the factories; the constructor is public only for make_shared.
    struct Key {
        explicit Key() = default;
    };
    AudioClip(Key, std::string name, int sampleRate, int channels, Format format);

private:
    void computeOnce() const;

    std::string name_;
    int sampleRate_;
    int channels_;
    Format format_;
    std::size_t frames_ = 0;
    std::vector<std::int16_t> int16_;
    mutable std::once_flag computed_;
    mutable std::function<std::vector<float>()> make_;  // empty once computed
    mutable std::vector<float> float_;
};

}  // namespace ck

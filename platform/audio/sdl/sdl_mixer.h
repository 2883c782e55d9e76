// SdlMixer: the audio backend of the windowed game, playing sources through SDL_mixer channels.
//
// Timing is the mixer's (see AudioMixer); this backend follows it: a channel starts when a
// source's delay is over, pauses, resumes and halts with the source, and takes its volume. Clips
// are converted once to the device's format (16-bit stereo at 44100 Hz) and kept while a source
// holds them. Only one SdlMixer can be open at a time, since the sound device is process-wide.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_mixer.h"

namespace ck {

class SdlMixer final : public AudioMixer {
public:
    static constexpr int kRate = 44100;

    // Opens the default sound device; null, with the reason in `error`, when it cannot.
    static std::unique_ptr<SdlMixer> open(std::string& error);
    ~SdlMixer() override;

    // Diagnostics: channels busy on the device (playing or paused), channels paused, and the
    // channel volume (0..128) of a source that is being heard, else -1.
    int busyChannels() const;
    int pausedChannels() const;
    int channelVolume(const AudioSource& source) const;

protected:
    void outputStart(AudioSource& source) override;
    void outputPause(AudioSource& source) override;
    void outputResume(AudioSource& source) override;
    void outputStop(AudioSource& source) override;
    void outputVolume(AudioSource& source) override;
    void outputFrame() override;

private:
    struct Impl;
    explicit SdlMixer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ck

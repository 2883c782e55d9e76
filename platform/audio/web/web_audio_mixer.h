// WebAudioMixer: the audio backend of the browser build, playing sources through the page's Web
// Audio context.
//
// Timing is the mixer's (see AudioMixer); this backend follows it like SdlMixer does: a source's
// clip starts when its delay is over, pauses, resumes and stops with it, and takes its volume.
// Each clip becomes one Web Audio buffer at its own rate (the browser resamples), kept while a
// source holds the clip. Browsers keep a page's sound suspended until the player first touches
// it; the page resumes the context then, and suspend()/resume() follow the page being hidden.
#pragma once

#include <memory>
#include <string>

#include "platform/audio/audio_mixer.h"

namespace ck {

class WebAudioMixer final : public AudioMixer {
public:
    // Opens the page's audio context; null, with the reason in `error`, when the browser has none.
    static std::unique_ptr<WebAudioMixer> open(std::string& error);
    ~WebAudioMixer() override;

    // Every sound stops where it is while the page is hidden, and goes on when it is back.
    void suspend();
    void resume();

protected:
    void outputStart(AudioSource& source) override;
    void outputPause(AudioSource& source) override;
    void outputResume(AudioSource& source) override;
    void outputStop(AudioSource& source) override;
    void outputVolume(AudioSource& source) override;
    void outputFrame() override;

private:
    struct Impl;
    explicit WebAudioMixer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ck

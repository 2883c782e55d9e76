// NullMixer: the headless audio backend. Playback timing is kept as with a sound device (see
// AudioMixer), nothing is heard; tests read what was started through startedCount().
#pragma once

#include "platform/audio/audio_mixer.h"

namespace ck {

class NullMixer final : public AudioMixer {
public:
    bool heard() const override { return false; }

protected:
    void outputStart(AudioSource&) override {}
    void outputPause(AudioSource&) override {}
    void outputResume(AudioSource&) override {}
    void outputStop(AudioSource&) override {}
    void outputVolume(AudioSource&) override {}
};

}  // namespace ck

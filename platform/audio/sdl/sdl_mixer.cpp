// SDL_mixer backend (placeholder until the channel handling lands): refuses to open.

#include "platform/audio/sdl/sdl_mixer.h"

namespace ck {

struct SdlMixer::Impl {};

SdlMixer::SdlMixer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlMixer::~SdlMixer() = default;

std::unique_ptr<SdlMixer> SdlMixer::open(std::string& error) {
    error = "sound output is not built yet";
    return nullptr;
}

int SdlMixer::busyChannels() const { return 0; }
void SdlMixer::outputStart(AudioSource&) {}
void SdlMixer::outputPause(AudioSource&) {}
void SdlMixer::outputResume(AudioSource&) {}
void SdlMixer::outputStop(AudioSource&) {}
void SdlMixer::outputVolume(AudioSource&) {}
void SdlMixer::outputFrame() {}

}  // namespace ck

// Sound for a windowed run: the SDL_mixer backend when a sound device opens, otherwise the silent
// mixer with one log line saying why, so the game plays the same either way.
#pragma once

#include <memory>
#include <string>

namespace ck {

class AudioMixer;
class Scene;

struct WindowSound {
    std::shared_ptr<AudioMixer> mixer;  // never null
    // Empty when the sound device opened; else the line to log ("no sound device (...): playing
    // silently").
    std::string problem;
};

// Opens the sound device (ck::SdlMixer), or falls back to ck::NullMixer. For an app that hands
// the mixer to the code that builds its scene and logs `problem` there once.
WindowSound openWindowSound();

// The same, installed as the scene's AudioMixer (see platform/audio/audio_mixer.h); the problem,
// if any, goes to the scene's Log system when it has one, else to stderr.
AudioMixer& installWindowSound(Scene& scene);

}  // namespace ck

// Sound for a windowed run: the SDL_mixer backend when a sound device opens, otherwise the silent
// mixer with one log line saying why, so the game plays the same either way.
#pragma once

namespace ck {

class AudioMixer;
class Scene;

// Installs the scene's AudioMixer (see platform/audio/audio_mixer.h) and returns it. The line goes
// to the scene's Log system when it has one, else to stderr.
AudioMixer& installWindowSound(Scene& scene);

}  // namespace ck

// Picks the windowed run's audio backend.
#include "platform/window/sdl/window_sound.h"

#include <cstdio>

#include "platform/audio/null_mixer.h"
#include "platform/audio/sdl/sdl_mixer.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"

namespace ck {

// Tries the real sound device first and falls back to the silent mixer, so a mixer is set on both
// paths and an empty problem means the device opened. installWindowSound reports the problem
// before it hands the mixer to the scene.
WindowSound openWindowSound() {
    WindowSound sound;
    std::string error;
    if (std::unique_ptr<SdlMixer> mixer = SdlMixer::open(error)) {
        sound.mixer = std::shared_ptr<SdlMixer>(std::move(mixer));
        return sound;
    }
    sound.mixer = std::make_shared<NullMixer>();
    // An empty error still gives a full line: "no sound device (unknown reason): playing
    // silently".
    sound.problem = "no sound device (" + (error.empty() ? std::string("unknown reason") : error) +
                    "): playing silently";
    return sound;
}

AudioMixer& installWindowSound(Scene& scene) {
    WindowSound sound = openWindowSound();
    if (!sound.problem.empty()) {
        if (Log* log = scene.system<Log>())
            log->warning(sound.problem);
        else
            std::fprintf(stderr, "chromakeep: %s\n", sound.problem.c_str());
    }
    return installMixer(scene, std::move(sound.mixer));
}

}  // namespace ck

// Picks the windowed run's audio backend.
#include "platform/window/sdl/window_sound.h"

#include <cstdio>
#include <memory>
#include <string>

#include "platform/audio/null_mixer.h"
#include "platform/audio/sdl/sdl_mixer.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"

namespace ck {

AudioMixer& installWindowSound(Scene& scene) {
    std::string error;
    if (std::unique_ptr<SdlMixer> mixer = SdlMixer::open(error))
        return installMixer(scene, std::shared_ptr<SdlMixer>(std::move(mixer)));
    std::string line = "no sound device (" + error + "): playing silently";
    if (Log* log = scene.system<Log>())
        log->warning(line);
    else
        std::fprintf(stderr, "chromakeep: %s\n", line.c_str());
    return installMixer(scene, std::make_shared<NullMixer>());
}

}  // namespace ck

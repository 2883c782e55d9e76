// Looks the scene's settings store, log and random source up, asserting that the scene has them.

#include "game/core/scene_services.h"

#include <cassert>

#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/device/random.h"
#include "platform/storage/key_value_store.h"

namespace {

template <class S>
S& required(const ck::Scene& scene) {
    S* s = scene.system<S>();
    assert(s && "the scene is missing an engine system the game needs");
    return *s;
}

}  // namespace

ck::KeyValueStore& settingsOf(const ck::Scene& scene) {
    return required<ck::KeyValueStore>(scene);
}

ck::Log& logOf(const ck::Scene& scene) {
    return required<ck::Log>(scene);
}

ck::Random& randomOf(const ck::Scene& scene) {
    return required<ck::Random>(scene);
}

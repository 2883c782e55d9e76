// The engine facilities the flow components find on their scene: the settings store, the log and
// the shared random source. The scene always adds them, so a missing one is a programmer error.
#pragma once

namespace ck {
class KeyValueStore;
class Log;
class Random;
class Scene;
}  // namespace ck

ck::KeyValueStore& settingsOf(const ck::Scene& scene);
ck::Log& logOf(const ck::Scene& scene);
ck::Random& randomOf(const ck::Scene& scene);

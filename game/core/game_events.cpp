// The scene's game events.
#include "game/core/game_events.h"

#include "platform/core/scene.h"

GameEvents* gameEvents(const ck::Scene& scene) {
    return scene.system<GameEvents>();
}

// The game scene composed from the parts' builders.
#include "game/scene/game_scene.h"

#include "platform/core/scene.h"

GameSceneObjects buildGameScene(ck::Scene& scene) {
    GameSceneObjects out;
    out.flow = buildFlowObjects(scene);
    activateFlowObjects(out.flow);
    return out;
}

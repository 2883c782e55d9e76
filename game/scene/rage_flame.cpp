// RageFlame: the flame's attack on the rising edge of rage mode.
#include "game/scene/rage_flame.h"

#include "game/flow/game_manager.h"
#include "game/weapons/flame_thrower_controller.h"

void RageFlame::onFrame() {
    const GameManager* gm = GameManager::instance;
    const bool raging = gm && gm->isRageActive;
    if (raging && !_wasRaging) {
        if (FlameThrowerController* f = flame.get()) f->StartFireThrower();
    }
    _wasRaging = raging;
}

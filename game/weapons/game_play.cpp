// GamePlay: pointer edges to Shoot / StopShoot / CancelShoot while play time is on, and StopShoot
// at level end.
#include "game/weapons/game_play.h"

#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/weapons/weapon.h"
#include "platform/core/scene.h"
#include "platform/input/pointer_input.h"

thread_local GamePlay* GamePlay::Instance = nullptr;

GamePlay::~GamePlay() {
    if (Instance == this) Instance = nullptr;
}

void GamePlay::onCreate() {
    Instance = this;
}

void GamePlay::onFirstFrame() {
    GameManager* gm = GameManager::instance;
    if (gm && gm->_levelManager) gm->_levelManager->OnEnd.subscribe(*this, &GamePlay::OnFinish);
}

void GamePlay::onFrame() {
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->PlayTime()) return;
    ck::PointerInput* input = scene().system<ck::PointerInput>();
    if (!input) return;
    // Press before release: a tap within one frame is one shot, then the colour flip.
    if (input->pressedThisFrame()) {
        if (Weapon* gun = activeGun.get()) gun->Shoot();
    }
    if (input->releasedThisFrame()) {
        if (Weapon* gun = activeGun.get()) gun->StopShoot();
    }
    if (input->cancelledThisFrame()) {
        if (Weapon* gun = activeGun.get()) gun->CancelShoot();
    }
}

void GamePlay::OnFinish(LevelState /*state*/) {
    if (Weapon* gun = activeGun.get()) gun->StopShoot();
}

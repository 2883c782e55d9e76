// Weapon: trigger state, the colour flip at release, and the interval in use on activation.
#include "game/weapons/weapon.h"

#include <cassert>

#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "platform/core/object.h"
#include "platform/input/camera.h"

void Weapon::Shoot() {
    shooting = true;
    timer = 0;
}

void Weapon::StopShoot() {
    // The release is what alternates the bursts' colours, and the castle shows the new one.
    endHold(true);
}

void Weapon::CancelShoot() {
    if (!shooting) return;
    // Through the virtual endHold, so a weapon's own stop (the beam's effects and sound) runs.
    endHold(false);
}

void Weapon::endHold(bool flipColour) {
    GameManager* gm = GameManager::instance;
    assert(gm && "the game manager is created before any weapon is used");
    if (gm && flipColour) {
        if (UIManager* ui = gm->uiManager.get()) ui->ChangeCurrentBullet();
    }
    shooting = false;
    timer = 0;
}

void Weapon::onFirstFrame() {
    ck::Camera* cam = ck::Camera::main(scene());
    mainCam = cam ? ck::ref(*cam) : ck::Ref<ck::Camera>();
}

void Weapon::onActivate() {
    // Every activation follows the track as it is now, so a weapon picked after an upgrade
    // bought on another weapon fires at the new interval.
    GameManager* gm = GameManager::instance;
    assert(gm && "the game manager is created before any weapon is activated");
    if (gm) fireRate = fireIntervalFor(FireRate, gm->fireRateUpdateInfo);
}

void Weapon::remapRefs(const ck::RefRemap& r) {
    r(shootPos);
    r(mainCam);
}

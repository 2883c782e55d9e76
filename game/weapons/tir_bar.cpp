// TirBar: the shot at the press, the fire cadence, and one shot toward the ground under the finger.
#include "game/weapons/tir_bar.h"
#include "game/core/game_events.h"

#include "game/enemies/pool_manager.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "game/weapons/aim.h"
#include "game/weapons/bullet.h"
#include "game/weapons/cadence.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/camera.h"

void TirBar::Shoot() {
    Weapon::Shoot();
    shoot();
}

void TirBar::onFrame() {
    if (!shooting) return;
    // Every shot that fell due within the frame, the earliest first; the time beyond the last
    // interval counts toward the next one. The newest leaves the muzzle now, as the one shot of a
    // short frame does; each earlier one is already on its way by the intervals between them, so
    // the stream stays evenly spaced at any frame rate.
    const int due =
        advanceCadence(timer, scene().clock().deltaTime, fireRate, mostShotsPerFrame(fireRate));
    for (int k = due - 1; k >= 0; --k) shoot(static_cast<float>(k) * fireRate);
}

void TirBar::shoot(float flown) {
    std::optional<ck::Vec3> ground = groundPointUnderPointer(scene(), mainCam.get(), _aimHits);
    if (!ground) return;

    GameManager* gm = GameManager::instance;
    PoolManager* pool = PoolManager::instance;
    if (!gm || !pool) return;
    UIManager* ui = gm->uiManager.get();
    bulletType colour = ui ? ui->currentBullet : bulletType::Red;
    std::size_t index = colour == bulletType::Blue ? kBlueTemplate : kRedTemplate;
    if (index >= bullet.size()) return;

    ck::Object* shot = pool->Get(bullet[index]);
    if (!shot) return;
    Bullet* projectile = shot->get<Bullet>();
    if (ck::Object* muzzle = shootPos.get()) shot->setPosition(muzzle->position());
    shot->activate();

    hitPos = aimPointFor(*ground, kAimAhead);
    if (ck::Object* turning = gun.get())
        turning->setRotation(ck::lookRotation(hitPos - turning->position()));
    if (projectile) {
        projectile->Init(hitPos);
        if (flown > 0) projectile->Advance(flown);
    }
    if (GameEvents* events = gameEvents(scene())) events->OnShot.invoke(colour);
}

void TirBar::remapRefs(const ck::RefRemap& r) {
    Weapon::remapRefs(r);
    for (auto& b : bullet) r(b);
    r(gun);
}

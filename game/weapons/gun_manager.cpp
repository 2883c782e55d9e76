// GunManager: the saved weapon on activation, weapon switches, the current weapon and the
// fire-rate purchase.
#include "game/weapons/gun_manager.h"

#include <cassert>
#include <cstdint>
#include <string>

#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/upgrade_button.h"
#include "game/flow/upgrade_purchase.h"
#include "game/weapons/game_play.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_looks.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/ui/button.h"

thread_local GunManager* GunManager::instance = nullptr;

GunManager::~GunManager() {
    if (instance == this) instance = nullptr;
}

void GunManager::onCreate() {
    instance = this;
}

bool GunManager::isWeaponIndex(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < _weapons.size();
}

ck::Ref<Weapon> GunManager::CurrentGun() const {
    return isWeaponIndex(currentGun) ? _weapons[static_cast<std::size_t>(currentGun)]
                                     : ck::Ref<Weapon>();
}

ck::Ref<Weapon> GunManager::GetCurrentGun() const {
    return CurrentGun();
}

void GunManager::onActivate() {
    GameManager* gm = GameManager::instance;
    assert(gm && gm->_levelManager && "the game manager is created before the weapon selector");
    if (!gm || !gm->_levelManager) return;

    int selected = gm->_levelManager->GetGameData().selectedWeapon;
    if (!isWeaponIndex(selected)) {
        // A save from another build, or a damaged one: fall back to the weapon owned from the
        // start rather than index past the array.
        if (ck::Log* log = scene().system<ck::Log>()) {
            log->warning("Saved selectedWeapon " + std::to_string(selected) +
                         " is not a weapon of this scene; selecting weapon 0");
        }
        selected = 0;
    }
    // currentGun already holds the new index when ChangeGun runs, so its deactivation step acts
    // on the selected weapon itself, which is then activated again; other weapons are left alone.
    currentGun = selected;
    ChangeGun(selected);
    ShowCurrentLook();
    if (ck::Button* button = updateTarget.get())
        labelUpgradeButton(*button, kFireRateTrack, gm->fireRateUpdateInfo);
}

void GunManager::ChangeGun(int targetGun) {
    if (!isWeaponIndex(targetGun)) {
        if (ck::Log* log = scene().system<ck::Log>())
            log->warning("ChangeGun: no weapon " + std::to_string(targetGun) + " in this scene");
        return;
    }
    if (Weapon* old = CurrentGun().get()) old->object().deactivate();
    currentGun = targetGun;
    Weapon* gun = CurrentGun().get();
    if (gun) {
        gun->object().activate();  // its activation recomputes fireRate
        if (GameManager* gm = GameManager::instance)
            gun->fireRate = fireIntervalFor(gun->FireRate, gm->fireRateUpdateInfo);
        ShowCurrentLook();
    }
    if (GamePlay::Instance) GamePlay::Instance->activeGun = CurrentGun();
}

void GunManager::ChangeGun(WeaponsName targetGun) {
    int index = static_cast<int>(targetGun);
    if (!isWeaponIndex(index)) {
        if (ck::Log* log = scene().system<ck::Log>())
            log->warning("ChangeGun: no weapon " + std::to_string(index) + " in this scene");
        return;
    }
    if (Weapon* old = CurrentGun().get()) old->object().deactivate();
    currentGun = index;
    if (Weapon* gun = CurrentGun().get()) gun->object().activate();
    if (GamePlay::Instance) GamePlay::Instance->activeGun = CurrentGun();
}

void GunManager::ShowCurrentLook() {
    GameManager* gm = GameManager::instance;
    Weapon* gun = CurrentGun().get();
    if (!gm || !gun) return;
    if (ck::Object* look = weaponLook(gun->object(), gm->fireRateUpdateInfo.currentLevel))
        look->activate();
}

void GunManager::UpdateFireRate(ck::Button& target) {
    GameManager& game = purchasingGame();
    buyUpgradeLevel(game, kFireRateTrack, game.fireRateUpdateInfo, target,
                    [this](const UpdateStructor& track) {
                        // Only the weapon in hand changes now; the others take the new level when
                        // next selected.
                        Weapon* gun = CurrentGun().get();
                        if (!gun) return;
                        const std::int32_t level = track.currentLevel;
                        if (ck::Object* old = weaponLook(gun->object(), level - 1))
                            old->deactivate();
                        gun->fireRate = fireIntervalFor(gun->FireRate, track);
                        if (ck::Object* look = weaponLook(gun->object(), level)) look->activate();
                    });
}

void GunManager::remapRefs(const ck::RefRemap& r) {
    for (auto& w : _weapons) r(w);
    r(updateTarget);
}

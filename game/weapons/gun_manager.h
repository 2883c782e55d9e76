// GunManager: which weapon is in the player's hand. It holds every weapon in one array indexed by
// WeaponsName, activates the one selected in the saved record, hands it to GamePlay and answers
// which weapon is current (projectiles park at it and start their muzzle effect there).
#pragma once

#include <vector>

#include "game/weapons/weapons_name.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class Button;
}

class Weapon;

class GunManager : public ck::Cloneable<GunManager> {
public:
    // The weapon selector of the scene; set on creation, the last one created wins.
    static thread_local GunManager* instance;

    GunManager() = default;
    GunManager(const GunManager& other) = default;
    ~GunManager() override;

    // Every weapon of the player, at the index of its WeaponsName / shop id.
    std::vector<ck::Ref<Weapon>> _weapons;
    // The fire-rate upgrade button, labelled from the track when the selector starts.
    ck::Ref<ck::Button> updateTarget;
    // Index of the current weapon in _weapons.
    int currentGun = 0;

    // Both give _weapons[currentGun]; absent when the scene left that slot empty.
    ck::Ref<Weapon> CurrentGun() const;
    ck::Ref<Weapon> GetCurrentGun() const;

    // Switches weapon, then refreshes its fire interval and its look. An index outside _weapons
    // changes nothing and logs a warning.
    void ChangeGun(int targetGun);
    // Switches weapon only (for a control bound in the scene): no interval or look refresh.
    void ChangeGun(WeaponsName targetGun);

    // The fire-rate upgrade purchase, bound to updateTarget (the routine of upgrade_purchase.h).
    void UpdateFireRate(ck::Button& target);

    void onCreate() override;
    // Selects the saved weapon; a saved index that is not a weapon here selects weapon 0.
    void onActivate() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    bool isWeaponIndex(int index) const;
    // Activates the look of the current weapon for the fire-rate track's level.
    void ShowCurrentLook();
};

// Tower: the castle the player defends. It holds the castle's hit points and health bar, takes the
// damage of the enemies that touch it, ends the level as lost when the hit points run out (and is
// whole again at once), shows the castle skin chosen in the shop and takes the colour of the
// current ammunition. Its collider is tagged "Tower", by which enemies know it.
#pragma once

#include <cstdint>
#include <vector>

#include "game/core/bullet_type.h"
#include "game/core/update_structor.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/picture/sprite.h"

namespace ck {
class Button;
class Image;
class Object;
}  // namespace ck

class Tower : public ck::Cloneable<Tower> {
public:
    // Hit points at castle upgrade level 0.
    float baseHP = 100;
    float currentHp = 0;
    // Fill amount = currentHp / baseHP (so with upgrades it stays full until the bonus is gone).
    ck::Ref<ck::Image> healthBar;
    // The castle hit-point upgrade button, labelled on activation.
    ck::Ref<ck::Button> updateTarget;
    // One skin per castle id; exactly one is active. Each draws through a SpriteDisplay on its own
    // object; the skin of castle 0 has the crown's SpriteDisplay as child number 0.
    std::vector<ck::Ref<ck::Object>> towers;
    // Id of the active skin.
    std::int32_t currentTower = 0;
    // Red and blue pictures per castle id, and the crown of castle 0.
    std::vector<ck::Sprite> redTowers;
    std::vector<ck::Sprite> blueTowers;
    ck::Sprite blueTaj;
    ck::Sprite redTaj;
    // Price of the next castle hit-point level.
    std::int32_t upGradeCost = 0;

    // An enemy's attack of `hit` hit points. At 0 or below the level is lost (OnEnd(Lose), every
    // subscriber run before this returns) and the castle is whole again at once.
    void GetDamage(float hit);
    // Shows skin `id` (the shop's selection) in the current ammunition colour; saves nothing.
    void ChangeSkin(int id);
    // Shows the castle (and castle 0's crown) in the picture of `_color`.
    void ChangeColor(bulletType _color);
    // The castle hit-point purchase, bound to updateTarget (the routine of upgrade_purchase.h).
    void UpdateHP(ck::Button& target);

    void onActivate() override;
    void onFirstFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    // Level start (and after a loss): full hit points, full bar.
    void Init();
    bool isCastleId(std::int64_t id) const;
};

// The castle's maximum hit points at the track's level: baseHP + baseHP × (step × currentLevel),
// in single precision.
float towerMaxHp(float baseHP, const UpdateStructor& towerTrack);

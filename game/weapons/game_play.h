// GamePlay: the player's finger as weapon actions. While play time is on, a press of the primary
// pointer fires the active weapon and its release stops it (flipping the ammunition colour); a
// cancelled hold stops it without the flip; the end of a level stops it too, so every level ends
// with the trigger released.
#pragma once

#include "game/core/level_state.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

class Weapon;

class GamePlay : public ck::Cloneable<GamePlay> {
public:
    // The input of the scene; set on creation, the last one created wins.
    static thread_local GamePlay* Instance;

    GamePlay() = default;
    GamePlay(const GamePlay& other) = default;
    ~GamePlay() override;

    // The weapon the input drives; GunManager sets it on every weapon change.
    ck::Ref<Weapon> activeGun;

    // Level end, won or lost: release the trigger.
    void OnFinish(LevelState state);

    void onCreate() override;
    void onFirstFrame() override;
    void onFrame() override;
};

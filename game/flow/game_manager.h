// GameManager: the hub of a running game. It publishes itself in `instance`, holds the flag
// PlayTime that gates the level clock, spawning and firing, counts the enemies alive and killed in
// the level, pays and saves the coin reward at each level end, and keeps the references through
// which the other components find the screens, the level manager, the castle, the message box and
// the three upgrade tracks (loaded once, on creation).
#pragma once

#include <cstdint>

#include "game/core/level_state.h"
#include "game/core/update_structor.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class Button;
}

class AdsInitializer;
class LevelManager;
class MassageCenter;
class RageSystem;
class Tower;
class UIManager;

class GameManager : public ck::Cloneable<GameManager> {
public:
    using UpdateStructor = ::UpdateStructor;

    // The game manager of the scene: set on creation, cleared when this one is destroyed. Like
    // every singleton slot of the game it is per thread: a game runs on the thread that drives
    // its frames, so games on different threads (the balance run's players) keep apart.
    static thread_local GameManager* instance;

    // The screens, on this same object.
    ck::Ref<UIManager> uiManager;
    // The upgrade tracks: rage duration (2), castle hit points (1), fire rate (0).
    UpdateStructor rageUpdateInfo;
    UpdateStructor towerUpdateInfo;
    UpdateStructor fireRateUpdateInfo;
    // The castle, found in the scene on creation.
    ck::Ref<Tower> _tower;
    // The level manager on this same object; the only route to the saved game record.
    ck::Ref<LevelManager> _levelManager;
    // Scene-set: the rage system (for the rage upgrade) and the rage upgrade button.
    ck::Ref<RageSystem> _rageSystem;
    ck::Ref<ck::Button> updateRageTarget;
    // Rage mode is on (written by the rage system, read by enemies).
    bool isRageActive = false;
    // How the last level ended (written by the screens, read by the result screen).
    LevelState lastLevelState = LevelState::Win;
    // Enemies of this level alive (boss included) and killed.
    std::int32_t enemyCount = 0;
    std::int32_t enemyKilled = 0;
    // The message box, found in the scene on creation.
    ck::Ref<MassageCenter> _massageCenter;
    // Scene-set: the interstitial offer at each level end.
    ck::Ref<AdsInitializer> adsInitializer;

    // Play is on: the level clock, spawning and firing run only while this is true.
    bool PlayTime() const { return playTime; }
    void PlayTime(bool value) { playTime = value; }

    // The level-end work: stops play, pays 4 coins per kill (plus 20 × Lvl after a win), shows the
    // earned coins, offers an interstitial, saves the coins and refreshes the menu texts.
    void GameOver(LevelState state);
    // Freezes (true) or resumes (false) the whole game through the time scale; PlayTime stays.
    void PauseTheGame(bool value);

    // Loads upgrade track `id` (0 fire rate, 1 castle, 2 rage) from the settings store.
    UpdateStructor GetUpdateInfo(int id) const;
    // Stores `NewInfo` as track `id`; nothing for an id outside 0..2.
    void SaveNewUpdate(int id, const UpdateStructor& NewInfo) const;
    // The rage-duration purchase, bound to updateRageTarget (the routine of upgrade_purchase.h).
    void UpdateRagePeriod(ck::Button& target);

    void onCreate() override;
    void onFirstFrame() override;
    void remapRefs(const ck::RefRemap& r) override;
    ~GameManager() override;

private:
    // Level start: both counters 0, play on.
    void OnStart();

    bool playTime = false;
};

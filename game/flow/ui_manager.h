// UIManager: the three screens (menu, play, result), the coin and level texts, the result of a
// level, the level number's advance after a win, and the current ammunition colour with its icon.
// It lives on the game manager's object; others reach it as GameManager::instance->uiManager.
#pragma once

#include "game/core/bullet_type.h"
#include "game/core/level_state.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ck {
class Image;
class TextLabel;
}  // namespace ck

class UIManager : public ck::Cloneable<UIManager> {
public:
    static constexpr ck::Color kRed{1, 0, 0, 1};
    static constexpr ck::Color kBlue{0, 0, 1, 1};

    // Icon of the current ammunition colour.
    ck::Ref<ck::Image> nextBullet;
    // The current ammunition colour: random on the first frame, then flipped at each StopShoot.
    bulletType currentBullet = bulletType::Red;
    // Panels, shown and hidden by activating their objects.
    ck::Ref<ck::Image> resultPanel;
    ck::Ref<ck::Image> gamePlayPanel;
    ck::Ref<ck::Image> menuPanel;
    // Labels: result title, level, coin total, coins earned in the level just ended.
    ck::Ref<ck::TextLabel> levelStateInResultMenu;
    ck::Ref<ck::TextLabel> lvlTXT;
    ck::Ref<ck::TextLabel> coinTXT;
    ck::Ref<ck::TextLabel> coinCollectableBTN;

    // Starts a level: fires the level manager's OnStart (the menu's start control).
    void Play();
    // Level-end subscriber: records the result, shows the result panel, hides the play panel and
    // runs the game manager's level-end work.
    void GameOver(LevelState state);
    // Refreshes the coin text and "Level<n>" from the saved record.
    void UpdateUI();
    // Leaves the result screen: the level number grows by one after a win; back to the menu.
    void Restart();
    // Flips the ammunition colour, its icon and the castle's colour.
    void ChangeCurrentBullet();

    void onFirstFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    // The three upgrade buttons labelled again with the prices of the design played now.
    void relabelUpgrades();
    // Level-end subscriber, before GameOver: shows "LVL<n>" on an active level text.
    void FinishLevel(LevelState state);
    void tintNextBullet();

    // How the last level ended; Win until the first level end.
    LevelState lastLevelState = LevelState::Win;
};

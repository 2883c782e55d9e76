// The screens: start of play, the two level-end handlers, the menu texts, leaving the result
// screen, and the ammunition colour.

#include "game/flow/ui_manager.h"

#include <string>

#include "game/castle/tower.h"
#include "game/core/counter_math.h"
#include "game/core/rule_values.h"
#include "game/core/scene_services.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/upgrade_button.h"
#include "game/weapons/gun_manager.h"
#include "platform/core/object.h"
#include "platform/device/random.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"

namespace {

// The player goes round a cycle: Play fires OnStart, a level end runs FinishLevel and then
// GameOver, which opens the result panel and hands over to GameManager for the reward, and Restart
// moves the stored level on and returns to the menu. Level and coin numbers are read from the
// saved record through the level manager each time they are shown. GameManager::instance must be
// set before the first frame, because the helpers here dereference it.
LevelManager& levelManager() {
    return *GameManager::instance->_levelManager;
}

void recolourCastle(bulletType colour) {
    if (Tower* tower = GameManager::instance->_tower.get()) tower->ChangeColor(colour);
}

void showPanel(const ck::Ref<ck::Image>& panel, bool on) {
    if (ck::Image* image = panel.get()) image->object().setActivation(on);
}

// A live label whose object is shown.
ck::TextLabel* shownLabel(const ck::Ref<ck::TextLabel>& label) {
    ck::TextLabel* l = label.get();
    return l && l->object().activeInHierarchy() ? l : nullptr;
}

}  // namespace

void UIManager::onFirstFrame() {
    // Subscribed ahead of GameOver, and subscribers run in that order, so the level text is
    // written before GameOver switches the panels.
    levelManager().OnEnd.subscribe(*this, &UIManager::FinishLevel);
    currentBullet = randomOf(scene()).range(0, 2) == 0 ? bulletType::Blue : bulletType::Red;
    tintNextBullet();
    recolourCastle(currentBullet);
    levelManager().OnEnd.subscribe(*this, &UIManager::GameOver);
}

void UIManager::Play() {
    // The design the player chose in Settings is taken here, before any listener reads a rule.
    // A design of other prices relabels the upgrade buttons at once.
    if (GameRules* rules = gameRules(scene()); rules && rules->beginLevel()) relabelUpgrades();
    levelManager().OnStart.invoke();
}

// Labels are rebuilt from the tracks GameManager holds, so levels already bought stay as they are
// and the prices follow the rules now in force. The castle also keeps its price in upGradeCost,
// which is renewed even when it has no button.
void UIManager::relabelUpgrades() {
    GameManager* game = GameManager::instance;
    if (!game) return;
    if (ck::Button* rage = game->updateRageTarget.get())
        labelUpgradeButton(*rage, kRageTrack, game->rageUpdateInfo);
    if (Tower* tower = game->_tower.get()) {
        tower->upGradeCost =
            trackPrice(kTowerHPTrack, game->towerUpdateInfo.currentLevel, rulesOf(scene()));
        if (ck::Button* button = tower->updateTarget.get())
            labelUpgradeButton(*button, kTowerHPTrack, game->towerUpdateInfo);
    }
    if (GunManager* guns = GunManager::instance)
        if (ck::Button* button = guns->updateTarget.get())
            labelUpgradeButton(*button, kFireRateTrack, game->fireRateUpdateInfo);
}

// At a level end GameManager::GameOver later calls UpdateUI, which turns "LVL3" into "Level3".
// Restart calls this again after storing the new level.
void UIManager::FinishLevel(LevelState /*state*/) {
    if (ck::TextLabel* label = shownLabel(lvlTXT)) {
        label->text = "LVL" + std::to_string(levelManager().GetGameData().Lvl);
    }
}

void UIManager::GameOver(LevelState state) {
    // Recorded before the result panel opens: the result screen reads it on activation.
    lastLevelState = state;
    GameManager::instance->lastLevelState = state;
    // The panel opens before the title is set, since shownLabel skips a label that is not active
    // in the hierarchy.
    showPanel(resultPanel, true);
    if (ck::TextLabel* title = shownLabel(levelStateInResultMenu)) {
        title->text = std::string(levelStateName(state)) + "!";
    }
    showPanel(gamePlayPanel, false);
    GameManager::instance->GameOver(state);
}

void UIManager::UpdateUI() {
    if (ck::TextLabel* coins = coinTXT.get()) {
        coins->text = std::to_string(levelManager().GetGameData().Coin);
    }
    if (ck::TextLabel* level = lvlTXT.get()) {
        level->text = "Level" + std::to_string(levelManager().GetGameData().Lvl);
    }
}

// The record is read again here because SetGameData replaces it whole and the coins of this level
// were saved after the result came in. A win on level 3 stores 4, while a loss leaves 3 to be
// played again. The result is not cleared, so this belongs once after each level end.
void UIManager::Restart() {
    if (lastLevelState == LevelState::Win) {
        GameData record = levelManager().GetGameData();
        record.Lvl = saturatingAdd(record.Lvl, 1);
        levelManager().SetGameData(record);
    }
    FinishLevel(lastLevelState);
    showPanel(resultPanel, false);
    showPanel(menuPanel, true);
}

void UIManager::ChangeCurrentBullet() {
    currentBullet = currentBullet == bulletType::Blue ? bulletType::Red : bulletType::Blue;
    tintNextBullet();
    recolourCastle(currentBullet);
}

void UIManager::tintNextBullet() {
    if (ck::Image* icon = nextBullet.get()) {
        icon->color = currentBullet == bulletType::Blue ? kBlue : kRed;
    }
}

void UIManager::remapRefs(const ck::RefRemap& r) {
    r(nextBullet);
    r(resultPanel);
    r(gamePlayPanel);
    r(menuPanel);
    r(levelStateInResultMenu);
    r(lvlTXT);
    r(coinTXT);
    r(coinCollectableBTN);
}

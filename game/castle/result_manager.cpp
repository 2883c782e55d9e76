// The result step: outcome picture, progress gain, the bar's animation, the item being unlocked
// and the unlock itself.
#include "game/castle/result_manager.h"

#include <cassert>
#include <string>

#include "game/castle/unlock_progress.h"
#include "game/core/rule_values.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/device/random.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"

namespace {

constexpr std::size_t kWinPicture = 0;
constexpr std::size_t kLosePicture = 1;

// The item picture for an unlock count read from the save; nullptr past the end of the pictures
// (everything of that kind shown) or for a negative count, which only a damaged save holds.
const ck::Sprite* itemPicture(const std::vector<ck::Sprite>& pictures, std::int32_t count) {
    if (count < 0 || static_cast<std::size_t>(count) >= pictures.size()) return nullptr;
    return &pictures[static_cast<std::size_t>(count)];
}

void warnNegativeCount(ck::Scene& scene, const char* field, std::int32_t count) {
    if (count >= 0) return;
    if (auto* log = scene.system<ck::Log>()) {
        log->warning(std::string("the saved ") + field + " is negative (" + std::to_string(count) +
                     "); no item is shown or unlocked");
    }
}

}  // namespace

void ResultManager::remapRefs(const ck::RefRemap& r) {
    r(gameResult);
    r(fillAmounting);
    r(unlockStaffName);
    r(percent);
    r(extraBouns);
    r(extraBounsBTN);
}

void ResultManager::onActivate() {
    GameManager* game = GameManager::instance;
    assert(game && "the result screen opens in a scene with a game manager");
    if (!game) return;
    LevelManager& levels = *game->_levelManager;
    ck::Image& bar = *fillAmounting;

    GameData data = levels.GetGameData();
    bar.setFillAmount(data.unlockAmount);

    // The shown percentage before the animation; a bar still empty shows none until the
    // animation gives it a number.
    const std::string shown = formatTwoDigits(bar.fillAmount() * 100);
    if (shown != "00") {
        showPercent(shown + "%");
    } else {
        percent->object().deactivate();
    }

    const bool won = game->lastLevelState == LevelState::Win;
    ck::Random* random = scene().system<ck::Random>();
    assert(random && "the scene needs its shared random source");
    const rule_values::UnlockValues& gain = rulesOf(scene()).unlock;
    targetAmount = won ? random->range(gain.winGainMin, gain.winGainMax)
                       : random->range(gain.loseGainMin, gain.loseGainMax);

    if (ck::Object* panel = extraBouns.get()) panel->setActivation(won);
    if (ck::Object* button = extraBounsBTN.get()) button->deactivate();
    const std::size_t picture = won ? kWinPicture : kLosePicture;
    if (picture < resultPngs.size()) gameResult->sprite = resultPngs[picture];

    data.unlockAmount += targetAmount;
    levels.SetGameData(data);

    startRoutine(Loader(data.unlockAmount));

    if (data.UnlockTurn == kTowerTurn) {
        const ck::Sprite* item = itemPicture(newTowers, data.TowerUnlock);
        if (!item) {
            warnNegativeCount(scene(), "TowerUnlock", data.TowerUnlock);
            return;
        }
        bar.sprite = *item;
        unlockStaffName->text = unlockItemName(data.UnlockTurn, data.TowerUnlock);
    } else if (data.UnlockTurn == kWeaponTurn) {
        const ck::Sprite* item = itemPicture(newWeapons, data.WeaponUnlock);
        if (!item) {
            warnNegativeCount(scene(), "WeaponUnlock", data.WeaponUnlock);
            unlockStaffName->object().deactivate();
            return;
        }
        bar.sprite = *item;
        unlockStaffName->text = unlockItemName(data.UnlockTurn, data.WeaponUnlock);
    }

    if (unlockIfFull(data).everythingUnlocked) unlockStaffName->text = kNothingLeftName;
    levels.SetGameData(data);
}

void ResultManager::showPercent(const std::string& text) {
    // Shown whenever it has a number: hidden at an empty bar, it must come back once the bar
    // fills, or after the first result (and after every unlock) the player would never see
    // progress again.
    ck::TextLabel* label = percent.get();
    if (!label) return;
    label->text = text;
    label->object().activate();
}

ck::Routine ResultManager::Loader(float target) {
    const ck::RoutineWait endOfFrame = ck::endOfFrame();
    for (;;) {
        ck::Image* bar = fillAmounting.get();
        if (!bar || !(bar->fillAmount() < target)) break;
        bar->setFillAmount(bar->fillAmount() + scene().clock().deltaTime);
        showPercent("%" + formatTwoDigits(bar->fillAmount() * 100));
        co_await endOfFrame;
    }
}

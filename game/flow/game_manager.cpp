// The game manager: start-up gathering of references and tracks, level start, the level-end
// reward and save, the pause and the rage-duration purchase.

#include "game/flow/game_manager.h"

#include <algorithm>
#include <string>

#include "game/castle/tower.h"
#include "game/core/counter_math.h"
#include "game/core/rule_values.h"
#include "game/core/scene_services.h"
#include "game/flow/ads_initializer.h"
#include "game/flow/level_manager.h"
#include "game/flow/massage_center.h"
#include "game/flow/ui_manager.h"
#include "game/flow/upgrade_button.h"
#include "game/flow/upgrade_purchase.h"
#include "game/weapons/rage_system.h"
#include "platform/core/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"

thread_local GameManager* GameManager::instance = nullptr;

namespace {

// The longest rage mode an upgrade sets, in seconds; the rage system's own computation on its
// next activation is not bounded.
constexpr float kMaxRagePeriod = 10;

// The first T anywhere in the scene, active or not: the manager is created before the rest of the
// scene is activated, so the castle and the message box may still be waiting for activation.
template <class T>
ck::Ref<T> findInScene(const ck::Scene& scene) {
    for (const auto& root : scene.roots()) {
        if (T* t = root->firstInChildren<T>(true)) return ck::ref(*t);
    }
    return {};
}

}  // namespace

GameManager::~GameManager() {
    if (instance == this) instance = nullptr;
}

void GameManager::onCreate() {
    instance = this;
    _tower = findInScene<Tower>(scene());
    uiManager = object().getRef<UIManager>();
    _levelManager = object().getRef<LevelManager>();
    fireRateUpdateInfo = GetUpdateInfo(kFireRateTrack);
    towerUpdateInfo = GetUpdateInfo(kTowerHPTrack);
    rageUpdateInfo = GetUpdateInfo(kRageTrack);
    if (ck::Button* button = updateRageTarget.get()) {
        labelUpgradeButton(*button, kRageTrack, rageUpdateInfo);
    }
    _massageCenter = findInScene<MassageCenter>(scene());
}

void GameManager::onFirstFrame() {
    _levelManager->OnStart.subscribe(*this, &GameManager::OnStart);
}

void GameManager::OnStart() {
    enemyCount = 0;
    enemyKilled = 0;
    PlayTime(true);
}

void GameManager::GameOver(LevelState state) {
    PlayTime(false);
    GameData record = _levelManager->GetGameData();

    // The reward is computed in single precision, as the coin rule is stated; the conversion is
    // clamped so that no count or level number can make it undefined.
    const rule_values::PayValues& pay = rulesOf(scene()).pay;
    float reward = static_cast<float>(enemyKilled) * pay.coinsPerKill;
    if (state == LevelState::Win)
        reward = static_cast<float>(record.Lvl) * pay.coinsPerLevel + reward;
    const std::int32_t coins = truncateToInt32(reward);

    if (UIManager* ui = uiManager.get()) {
        if (ck::TextLabel* label = ui->coinCollectableBTN.get())
            label->text = std::to_string(coins);
    }
    // Offered before the save: the offer reads the stored level, which nothing here changes.
    if (AdsInitializer* ads = adsInitializer.get()) ads->ShowInterstitial();

    // A balance at the limit stays there instead of wrapping to a negative one.
    record.Coin = saturatingAdd(record.Coin, coins);
    _levelManager->SetGameData(record);
    if (UIManager* ui = uiManager.get()) ui->UpdateUI();
}

void GameManager::PauseTheGame(bool value) {
    scene().clock().timeScale = value ? 0.0f : 1.0f;
}

GameManager::UpdateStructor GameManager::GetUpdateInfo(int id) const {
    return loadTrack(settingsOf(scene()), logOf(scene()), id, rulesOf(scene()));
}

void GameManager::SaveNewUpdate(int id, const UpdateStructor& NewInfo) const {
    saveTrack(settingsOf(scene()), id, NewInfo);
}

void GameManager::UpdateRagePeriod(ck::Button& target) {
    buyUpgradeLevel(*this, kRageTrack, rageUpdateInfo, target, [this](const UpdateStructor& track) {
        RageSystem* rage = _rageSystem.get();
        if (!rage) return;
        const float level = static_cast<float>(track.currentLevel);
        const float period = rage->RagePeriod + rage->RagePeriod * (track.step * level);
        rage->ragePeriod = std::clamp(period, 0.0f, kMaxRagePeriod);
    });
}

void GameManager::remapRefs(const ck::RefRemap& r) {
    r(uiManager);
    r(_tower);
    r(_levelManager);
    r(_rageSystem);
    r(updateRageTarget);
    r(_massageCenter);
    r(adsInitializer);
}

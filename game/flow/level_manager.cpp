// The level clock, the level bar, the boss call and the win test.

#include "game/flow/level_manager.h"

#include <algorithm>

#include "game/core/rule_values.h"
#include "game/core/scene_services.h"
#include "game/enemies/enemy_generator.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "platform/core/scene.h"
#include "platform/ui/slider.h"

// A level runs from onStart, which derives the length and clears the boss flags, to onFrame, which
// turns the remaining time into a bar value, calls the boss from it and then tests for the win.
// The play flag and the enemy counters it reads live in GameManager, and bossGenerated lives in
// EnemyGenerator, so both must agree with the state kept here.
LevelManager::LevelManager(const LevelManager& other)
    : ck::Cloneable<LevelManager>(other),
      timer(other.timer),
      levelTarget(other.levelTarget),
      levelBar(other.levelBar),
      bossIsComing(other.bossIsComing) {}

// With the default rules level 1 gives 4 + 26 = 30, level 10 gives 66, and level 14 gives 82,
// which is cut to 80.
std::int32_t levelLengthSeconds(std::int32_t level, const rule_values::LevelValues& rules) {
    // 64-bit so that a saved level number near the 32-bit limit cannot overflow 4 × level.
    const std::int64_t s = std::int64_t{rules.secondsPerLevel} * level + rules.baseSeconds;
    // The values document keeps minSeconds ≤ maxSeconds; max before min as the rule says.
    return static_cast<std::int32_t>(
        std::max<std::int64_t>(std::min<std::int64_t>(s, rules.maxSeconds), rules.minSeconds));
}

LevelManager::GameData LevelManager::GetGameData() const {
    return loadGameData(settingsOf(scene()), logOf(scene()), _lastRead);
}

void LevelManager::SetGameData(const GameData& data) const {
    saveGameData(settingsOf(scene()), data);
}

void LevelManager::onFirstFrame() {
    OnStart.subscribe(*this, &LevelManager::onStart);
    if (GameManager::instance) {
        if (UIManager* ui = GameManager::instance->uiManager.get()) ui->UpdateUI();
    }
}

void LevelManager::onStart() {
    bossIsComing = false;
    if (EnemyGenerator::Instance) EnemyGenerator::Instance->bossGenerated = false;
    if (ck::Slider* bar = levelBar.get()) bar->setValue(0);
    const std::int32_t seconds = levelLengthSeconds(GetGameData().Lvl, rulesOf(scene()).level);
    timer = static_cast<float>(seconds);
    levelTarget = static_cast<float>(seconds);
}

void LevelManager::onFrame() {
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->PlayTime()) return;

    timer -= scene().clock().deltaTime;
    // With a length of 40 and 10 seconds left this is 1 - 10/40 = 0.75.
    float bar = 1.0f - timer / levelTarget;
    if (ck::Slider* slider = levelBar.get()) {
        slider->setValue(bar);
        bar = slider->value();  // the threshold is compared with what the bar holds
    } else {
        bar = bar >= 0.0f ? std::min(bar, 1.0f) : 0.0f;
    }

    EnemyGenerator* generator = EnemyGenerator::Instance;
    // bossIsComing is set even without a generator, so the call is made once per level.
    if (!bossIsComing && bar >= rulesOf(scene()).level.bossBar) {
        if (generator) generator->GenBoss();
        bossIsComing = true;
    }

    // An empty field is not enough: before the boss is placed the count may drop to 0 between
    // spawns.
    if (generator && generator->bossGenerated && gm->enemyCount == 0 && gm->enemyKilled >= 1) {
        // Play stops before the subscribers run, so the level ends even when OnEnd has none.
        gm->PlayTime(false);
        if (OnEnd.hasSubscribers()) OnEnd.invoke(LevelState::Win);
        bossIsComing = false;
        generator->bossGenerated = false;
    }
}

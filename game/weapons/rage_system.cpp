// RageSystem: the meter, the start of rage mode and its timed drain.

#include "game/weapons/rage_system.h"
#include "game/core/game_events.h"

#include "game/enemies/interval_timer.h"
#include "game/flow/audio_manager.h"
#include "game/flow/game_manager.h"
#include "platform/core/scene.h"
#include "platform/ui/image.h"

// Hits move the meter through ChangeRageValue until it is full, which calls ActiveRage. From then
// on onFrame runs the timer and redraws the meter as the share of time left. Both ends set
// GameManager's flag before raising OnRage, so listeners read the new state.
thread_local RageSystem* RageSystem::instance = nullptr;

RageSystem::~RageSystem() {
    // A newer system may already hold the pointer, and its registration must survive this
    // destruction.
    if (instance == this) instance = nullptr;
}

// The meter has no copy of its own: the image's clamped fill is the value.
float RageSystem::meter() const {
    ck::Image* slider = rageSlider.get();
    return slider ? slider->fillAmount() : 0.0f;
}

void RageSystem::setMeter(float value) {
    if (ck::Image* slider = rageSlider.get()) slider->setFillAmount(value);
}

void RageSystem::remapRefs(const ck::RefRemap& r) {
    r(rageSlider);
}

void RageSystem::onCreate() {
    instance = this;
}

void RageSystem::onActivate() {
    setMeter(0);
    if (GameManager* gm = GameManager::instance) {
        const UpdateStructor& track = gm->rageUpdateInfo;
        // With RagePeriod 2, step 0.1 and level 3 this gives 2 + 2 * 0.3 = 2.6 seconds; a later
        // upgrade counts from the next activation.
        ragePeriod =
            RagePeriod + RagePeriod * (track.step * static_cast<float>(track.currentLevel));
    }
}

void RageSystem::ChangeRageValue(int sign) {
    GameManager* gm = GameManager::instance;
    if (gm && gm->isRageActive) return;
    setMeter(meter() + rageStep * static_cast<float>(sign));
    // Without an image the meter reads 0, so hits cannot start rage.
    if (meter() >= 1) ActiveRage();
}

void RageSystem::ActiveRage() {
    if (AudioManager::instance) AudioManager::instance->PlayEffect(rageEffect, false, 0);
    timer = 0;
    isCounting = true;
    if (GameManager* gm = GameManager::instance) gm->isRageActive = true;
    if (GameEvents* events = gameEvents(scene())) events->OnRage.invoke(true);
}

void RageSystem::onFrame() {
    if (!isCounting) return;
    timer += scene().clock().deltaTime;
    // At 0.5 of 2 seconds the fill is 0.75.
    setMeter(1 - timer / ragePeriod);
    if (reachedIntervalExactlyOnce(timer, ragePeriod)) {
        if (GameManager* gm = GameManager::instance) gm->isRageActive = false;
        isCounting = false;
        if (GameEvents* events = gameEvents(scene())) events->OnRage.invoke(false);
    }
}

// The first-play hints: which one shows, and when each is done.
#include "game/feel/first_play_hints.h"

#include <string>

#include "game/enemies/enemy_generator.h"
#include "game/feel/cue_support.h"
#include "game/feel/settings_panel.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "game/weapons/gun_manager.h"
#include "game/weapons/weapon.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/text_label.h"

namespace {

constexpr int kBossHint = 4;

}  // namespace

void FirstPlayHints::onFirstFrame() {
    const GameData saved = savedGameQuietly(scene());
    // Every level end moves the unlock bar on, so a save with any progress has finished one.
    finishedBefore_ =
        saved.Lvl > 1 || saved.unlockAmount > 0 || saved.TowerUnlock > 0 || saved.WeaponUnlock > 0;
}

bool FirstPlayHints::wanted() const {
    const SettingsPanel* panel = settings.get();
    if (!panel) return false;
    const Settings& s = panel->settings();
    return s.hints && s.hintStep < kHintCount && !finishedBefore_;
}

void FirstPlayHints::onFrame() {
    SettingsPanel* panel = settings.get();
    if (panel && panel->hintRestarts() != restartsSeen_) {
        // Switched on again: from the first hint, whatever the save has done.
        restartsSeen_ = panel->hintRestarts();
        finishedBefore_ = false;
        haveColour_ = false;
    }
    const GameManager* gm = GameManager::instance;
    // Paused, the hints make way for the pause screen.
    const bool frozen = scene().clock().timeScale == 0.0f;
    const bool playing = gm && gm->PlayTime() && shownNow(play.get());
    const bool levelEnded = wasPlaying_ && !playing && !shownNow(play.get());
    wasPlaying_ = playing;
    if (!wanted()) return show(-1);
    if (levelEnded) {
        // The first level is over, and with it the first play.
        panel->SetHintStep(kHintCount);
        return show(-1);
    }
    if (!playing || frozen) return show(-1);

    std::int32_t step = panel->settings().hintStep;
    const std::int32_t before = step;
    const GunManager* guns = GunManager::instance;
    const Weapon* weapon = guns ? guns->CurrentGun().get() : nullptr;
    const UIManager* ui = gm->uiManager.get();
    if (step == 0 && weapon && weapon->shooting) step = 1;
    if (step == 1 && ui) {
        if (!haveColour_) {
            colour_ = ui->currentBullet;
            haveColour_ = true;
        } else if (ui->currentBullet != colour_) {
            step = 2;
        }
    }
    if (step == 2 && gm->enemyKilled > 0) step = 3;
    if (step == 3 && gm->isRageActive) step = kBossHint;
    if (step != before) panel->SetHintStep(step);

    const EnemyGenerator* generator = EnemyGenerator::Instance;
    if (generator && generator->bossGenerated) return show(kBossHint);
    show(step < kBossHint ? step : -1);
}

void FirstPlayHints::show(int which) {
    if (which == shown_) return;
    shown_ = which;
    if (ck::TextLabel* label = hint.get())
        label->text = which >= 0 ? std::string(kHintTexts[static_cast<std::size_t>(which)]) : "";
    if (ck::Object* c = card.get()) c->setActivation(which >= 0);
}

void FirstPlayHints::remapRefs(const ck::RefRemap& r) {
    r(hint);
    r(card);
    r(play);
    r(settings);
}

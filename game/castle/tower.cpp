// The castle: hit points and their bar, the loss, the skins, the colours, the hit-point purchase.

#include "game/castle/tower.h"
#include "game/core/game_events.h"

#include <string>

#include "game/core/scene_services.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "game/flow/ui_manager.h"
#include "game/flow/upgrade_button.h"
#include "game/flow/upgrade_purchase.h"
#include "platform/core/object.h"
#include "platform/device/log.h"
#include "platform/render/sprite_display.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"

namespace {

LevelManager& levelManager() {
    return *GameManager::instance->_levelManager;
}

void setSprite(ck::Object& skin, const ck::Sprite& sprite) {
    if (ck::SpriteDisplay* display = skin.get<ck::SpriteDisplay>()) display->sprite = sprite;
}

}  // namespace

// The bonus grows linearly from baseHP and does not compound: baseHP 100 with step 0.1 at level 3
// gives 100 + 100 × 0.3 = 130.
float towerMaxHp(float baseHP, const UpdateStructor& towerTrack) {
    return baseHP + baseHP * (towerTrack.step * static_cast<float>(towerTrack.currentLevel));
}

// Callers test an id here before casting it to an index, since a negative id would become a huge
// size_t. With no skins, no id passes, not even 0.
bool Tower::isCastleId(std::int64_t id) const {
    return id >= 0 && id < static_cast<std::int64_t>(towers.size());
}

void Tower::onActivate() {
    const UpdateStructor& track = GameManager::instance->towerUpdateInfo;
    upGradeCost = trackPrice(kTowerHPTrack, track.currentLevel, rulesOf(scene()));
    if (ck::Button* button = updateTarget.get()) labelUpgradeButton(*button, kTowerHPTrack, track);

    for (const auto& skin : towers) {
        if (ck::Object* o = skin.get()) o->deactivate();
    }
    std::int32_t selected = levelManager().GetGameData().selectedTower;
    if (!isCastleId(selected) && !(selected == 0 && towers.empty())) {
        // A save from another version or edited by hand; the save itself is left as it is.
        logOf(scene()).warning("the saved castle " + std::to_string(selected) +
                               " is not a castle of this scene; showing the default castle");
        selected = 0;
    }
    currentTower = selected;
    if (isCastleId(currentTower)) {
        if (ck::Object* o = towers[static_cast<std::size_t>(currentTower)].get()) o->activate();
    }
}

void Tower::UpdateHP(ck::Button& target) {
    GameManager& game = purchasingGame();
    const UpdateStructor& track = game.towerUpdateInfo;
    // The price on the button: the one paid during the press, the next one's after it.
    upGradeCost = trackPrice(kTowerHPTrack, track.currentLevel, rulesOf(scene()));
    // Whole at the new maximum at once, even when damaged; the health bar waits for the next hit.
    buyUpgradeLevel(
        game, kTowerHPTrack, game.towerUpdateInfo, target,
        [this](const UpdateStructor& raised) { currentHp = towerMaxHp(baseHP, raised); });
    upGradeCost = trackPrice(kTowerHPTrack, track.currentLevel, rulesOf(scene()));
}

void Tower::onFirstFrame() {
    // Hit points are not set on activation: currentHp gets its full value when OnStart runs Init.
    levelManager().OnStart.subscribe(*this, &Tower::Init);
}

// The maximum is worked out anew from the track on each call, so levels bought since the last
// start count.
void Tower::Init() {
    currentHp = towerMaxHp(baseHP, GameManager::instance->towerUpdateInfo);
    if (ck::Image* bar = healthBar.get()) bar->setFillAmount(1);
}

// The bar is set before the event goes out, so OnCastleHit carries the fill after this hit, or 0
// without a bar. With baseHP 100 and 130 hit points, a hit of 20 leaves 110, a ratio of 1.1; the
// next one leaves 90, a ratio of 0.9.
void Tower::GetDamage(float hit) {
    currentHp -= hit;
    if (ck::Image* bar = healthBar.get()) bar->setFillAmount(currentHp / baseHP);
    if (GameEvents* events = gameEvents(scene())) {
        const ck::Image* bar = healthBar.get();
        events->OnCastleHit.invoke(hit, bar ? bar->fillAmount() : 0.0f);
    }
    if (currentHp <= 0) {
        ck::Notification<LevelState>& onEnd = levelManager().OnEnd;
        if (onEnd.hasSubscribers()) onEnd.invoke(LevelState::Lose);
        // Refilling comes last, so OnEnd subscribers still find currentHp at 0 or below, and the
        // next hit starts from full instead of reporting the loss again.
        Init();
    }
}

void Tower::ChangeSkin(int id) {
    if (!isCastleId(id)) {
        logOf(scene()).warning("there is no castle " + std::to_string(id) + " to show");
        return;
    }
    // Set before ChangeColor runs below, which picks its pictures by currentTower.
    currentTower = id;
    for (const auto& skin : towers) {
        ck::Object* o = skin.get();
        if (o && o->activeInHierarchy()) o->deactivate();
    }
    if (ck::Object* o = towers[static_cast<std::size_t>(id)].get()) o->activate();
    // The castle's colour is the player's cue for the ammunition: a skin picked in the shop shows
    // the current colour at once, not the picture it had when it was last hidden.
    const GameManager* gm = GameManager::instance;
    if (const UIManager* ui = gm ? gm->uiManager.get() : nullptr) ChangeColor(ui->currentBullet);
}

// Castle 0 is drawn in two parts, so its crown is recoloured in addition to the body picture that
// every castle has.
void Tower::ChangeColor(bulletType _color) {
    const bool blue = _color == bulletType::Blue;
    if (currentTower == 0 && !towers.empty()) {
        ck::Object* skin = towers[0].get();
        if (skin && skin->childCount() > 0) setSprite(skin->child(0), blue ? blueTaj : redTaj);
    }
    const auto& pictures = blue ? blueTowers : redTowers;
    if (!isCastleId(currentTower)) return;
    const auto index = static_cast<std::size_t>(currentTower);
    ck::Object* skin = towers[index].get();
    // A picture list may be shorter than the skins; a castle without an entry keeps the picture it
    // has.
    if (skin && index < pictures.size()) setSprite(*skin, pictures[index]);
}

// Each ck::Ref member is passed on here, so a new one has to be added as well.
void Tower::remapRefs(const ck::RefRemap& r) {
    r(healthBar);
    r(updateTarget);
    for (auto& skin : towers) r(skin);
}

// The unlock notice and the bonus panel's look on the result screen.
#include "game/feel/result_looks.h"

#include <string>

#include "game/castle/unlock_progress.h"
#include "game/core/game_data.h"
#include "game/flow/game_manager.h"
#include "game/flow/level_manager.h"
#include "platform/core/object.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"

namespace {

// The record is copied into the caller's `out`, and the returned pointer doubles as the success
// flag: null when the game manager or its level manager is absent, with `out` then left as it was.
const GameData* readRecord(GameData& out) {
    const GameManager* gm = GameManager::instance;
    const LevelManager* lm = gm ? gm->_levelManager.get() : nullptr;
    if (!lm) return nullptr;
    out = lm->GetGameData();
    return &out;
}

// Tests the whole parent chain, so a button under a hidden parent counts as hidden; an unset
// reference counts as hidden too.
bool shown(const ck::Ref<ck::Object>& o) {
    const ck::Object* p = o.get();
    return p && p->activeInHierarchy();
}

}  // namespace

// Both ribbons are hidden first, so a result that unlocks nothing does not show those of the
// result before it. Without a readable record `pending_` stays false and onFrame has nothing to
// compare.
void UnlockNotice::onActivate() {
    show(false);
    GameData d;
    pending_ = readRecord(d) != nullptr;
    if (pending_) {
        towersBefore_ = d.TowerUnlock;
        weaponsBefore_ = d.WeaponUnlock;
    }
}

void UnlockNotice::onFrame() {
    if (!pending_) return;
    // Cleared before the read, so the comparison runs once per opening even when the record cannot
    // be read.
    pending_ = false;
    GameData d;
    if (!readRecord(d)) return;
    std::string_view name;
    // The count before the rise is the index handed to unlockItemName: going from 2 to 3 names
    // item 2. Castles are tested first, so if both counts rose only the castle is named.
    if (d.TowerUnlock > towersBefore_)
        name = unlockItemName(kTowerTurn, towersBefore_);
    else if (d.WeaponUnlock > weaponsBefore_)
        name = unlockItemName(kWeaponTurn, weaponsBefore_);
    else
        return;
    if (ck::TextLabel* t = hintText.get()) t->text = std::string(name) + ": in the Shop now";
    show(true);
}

void UnlockNotice::show(bool on) {
    for (const auto* o : {&banner, &hint})
        if (ck::Object* p = o->get(); p && p->activeSelf() != on) p->setActivation(on);
}

void UnlockNotice::remapRefs(const ck::RefRemap& r) {
    r(banner);
    r(hint);
    r(hintText);
}

void BonusPanelLook::onFrame() {
    const bool collectable = shown(button);
    // Dimmed, not faded: the field must not show through the card.
    const float shade = collectable ? 1.0f : 0.6f;
    if (ck::Image* c = card.get()) c->color = {shade, shade, shade, 1};
    // The note's state must be the opposite of the button's, so being equal to `collectable` is
    // the one case that needs a switch.
    if (ck::Object* n = note.get(); n && n->activeSelf() == collectable)
        n->setActivation(!collectable);
}

void BonusPanelLook::remapRefs(const ck::RefRemap& r) {
    r(button);
    r(card);
    r(note);
}

// The shortfall under a refused purchase and the level's coins beside the HUD's counter.
#include "game/feel/coin_notes.h"

#include "game/core/counter_math.h"
#include "game/core/game_data.h"
#include "game/core/rule_values.h"
#include "game/feel/cue_support.h"
#include "game/flow/game_manager.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"

// Keeps two coin labels in step with the game. A press on a purchase button only records how many
// coins were missing; the frame step shows that number while the message box is up with the
// refusal text. The level's earnings need no event: they are computed again from the kill count on
// each frame that the play screen shows.
std::string ShortfallNote::noteText(std::int64_t missing) {
    return std::to_string(missing) + (missing == 1 ? " more coin needed" : " more coins needed");
}

void ShortfallNote::bindPurchases() {
    for (std::size_t i = 0; i < purchases.size(); ++i)
        if (ck::Button* b = purchases[i].button.get()) {
            // The handler holds a reference and an index, not raw pointers, so it does nothing
            // once the note is gone, and pressed() checks the index again.
            const ck::Ref<ShortfallNote> self = ck::ref(*this);
            b->bindPress([self, i] {
                if (ShortfallNote* n = self.get()) n->pressed(i);
            });
        }
}

void ShortfallNote::pressed(std::size_t index) {
    // Cleared first, so a press whose price cannot be read does not leave the previous button's
    // shortfall behind.
    missing_ = 0;
    const ck::TextLabel* p = index < purchases.size() ? purchases[index].price.get() : nullptr;
    const std::optional<long long> price = p ? shownPrice(p->text) : std::nullopt;
    if (!price) return;
    // In 64 bits: a damaged save's coins could be anything.
    const std::int64_t coins = savedGameQuietly(scene()).Coin;
    // 55 coins against a price of 100 record 45; coins equal to the price leave 0, which shows no
    // note.
    if (coins < *price) missing_ = *price - coins;
}

void ShortfallNote::onFrame() {
    ck::TextLabel* n = note.get();
    if (!n) return;
    const ck::TextLabel* t = textBox.get();
    // The recorded amount outlives the box, so the text is compared too: the same box with another
    // message must not carry the note.
    const bool on = missing_ > 0 && shownNow(box.get()) && t && t->text == kRefusedText;
    if (on) n->text = noteText(missing_);
    if (n->object().activeSelf() != on) n->object().setActivation(on);
}

void ShortfallNote::remapRefs(const ck::RefRemap& r) {
    r(box);
    r(textBox);
    r(note);
    for (Purchase& p : purchases) {
        r(p.button);
        r(p.price);
    }
}

std::string LevelCoinsLook::earnedText(std::int32_t kills, float coinsPerKill) {
    return "+" + std::to_string(truncateToInt32(static_cast<float>(kills) * coinsPerKill));
}

void LevelCoinsLook::onFrame() {
    ck::TextLabel* l = label.get();
    const GameManager* gm = GameManager::instance;
    if (!l) return;
    const bool on = gm && shownNow(play.get());
    // A true `on` implies that gm is not null. 4 kills at 23 coins each read "+92".
    if (on) l->text = earnedText(gm->enemyKilled, rulesOf(scene()).pay.coinsPerKill);
    if (l->object().activeSelf() != on) l->object().setActivation(on);
}

void LevelCoinsLook::remapRefs(const ck::RefRemap& r) {
    r(label);
    r(play);
}

// Writes an upgrade track's labels onto its button's level and price texts.

#include "game/flow/upgrade_button.h"

#include "game/core/rule_values.h"
#include "platform/core/object.h"
#include "platform/ui/button.h"
#include "platform/ui/text_label.h"

namespace {

// Indices count from zero, so the button's first child is never touched; reordering the children
// in the scene breaks these.
constexpr std::size_t kLevelTextChild = 1;
constexpr std::size_t kPriceTextChild = 2;

// Null covers both a missing child and one without a text label, so callers need one check.
ck::TextLabel* labelAt(const ck::Object& button, std::size_t index) {
    return index < button.childCount() ? button.child(index).get<ck::TextLabel>() : nullptr;
}

}  // namespace

void labelUpgradeButton(ck::Button& button, int trackId, const UpdateStructor& track) {
    // The price of the design the scene plays now.
    const UpgradeLabel label = upgradeLabel(trackId, track, rulesOf(button.scene()));
    if (ck::TextLabel* level = labelAt(button.object(), kLevelTextChild))
        level->text = label.levelText;
    if (ck::TextLabel* price = labelAt(button.object(), kPriceTextChild))
        price->text = label.priceText;
    if (label.changesInteractable) button.interactable = label.interactable;
}

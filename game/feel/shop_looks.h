// ShopLooks: shop cards that say where each item stands and what it does. Each card's status line
// reads "Selected" or "Owned", or for a locked item the unlock bar's progress and whether it is
// the item the bar unlocks next; a price the coins do not reach turns to a warning colour; a
// weapon card keeps its shots a second at the fire-rate track's level, a castle card says that a
// castle changes only the look. It only reads the cards' children as the shop sets them and the
// saved game.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ck {
class Object;
class TextLabel;
}  // namespace ck

// A locked card's status: the first line, then "bar at 7%".
inline constexpr std::string_view kLockedText = "Locked";
inline constexpr std::string_view kNextUnlockText = "Next unlock";
// A castle card's note.
inline constexpr std::string_view kLooksOnlyText = "Only the\nlook changes";

class ShopLooks : public ck::Cloneable<ShopLooks> {
public:
    static constexpr ck::Color kShortOfCoins{1, 0.5f, 0.4f, 1};

    struct Card {
        ck::Ref<ck::Object> priceShown;  // the shop's price (child 1): shown while for sale
        ck::Ref<ck::TextLabel> price;
        ck::Ref<ck::Object> selectedMark;
        ck::Ref<ck::Object> lock;
        ck::Ref<ck::TextLabel> status;
        // Castle cards: the castle's id, -1 for weapons.
        int castleId = -1;
        // Weapon cards: the weapon's id, its damage and special line; -1 for castles.
        int weaponId = -1;
        float damage = 0;
        std::string special;
        ck::Ref<ck::TextLabel> stats;
    };
    std::vector<Card> cards;
    ck::Ref<ck::Object> shop;

    // "Damage 1\n10 shots/s\nSingle shots".
    static std::string statsText(float damage, float shotsPerSecond, const std::string& special);
    // "Next unlock\nbar at 7%" or "Locked\nbar at 7%", for a bar filled to `amount` (0..1).
    static std::string lockedText(bool next, float amount);

    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;
};

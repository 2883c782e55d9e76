// ShopLooks: shop cards that say where each item stands and what it does. Each card's status line
// reads "Selected" or "Owned", or for a locked item how it unlocks; a price the coins do not
// reach turns to a warning colour; a weapon card keeps its shots a second at the fire-rate
// track's level. It only reads the cards' children as the shop sets them and the saved coins.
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

inline constexpr std::string_view kLockedText = "Play levels to unlock";

class ShopLooks : public ck::Cloneable<ShopLooks> {
public:
    static constexpr ck::Color kShortOfCoins{1, 0.5f, 0.4f, 1};

    struct Card {
        ck::Ref<ck::Object> priceShown;  // the shop's price (child 1): shown while for sale
        ck::Ref<ck::TextLabel> price;
        ck::Ref<ck::Object> selectedMark;
        ck::Ref<ck::Object> lock;
        ck::Ref<ck::TextLabel> status;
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

    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;
};

// What coins mean, in looks only (the rules' purchases, reward and message stay as they are):
//
// ShortfallNote: under the message box's "Not Enough Money!" (the rules' own words), how many
// coins the refused purchase lacked: "45 more coins needed". Each purchase button tells it, when
// pressed, its price against the coins; a refused purchase changes neither, so the press that
// opened the box is the one the note speaks of.
//
// LevelCoinsLook: beside the HUD's coin counter during a level, what the level has earned so far
// ("+92", the kills' coins), so a player sees that a loss still pays. The counter itself shows the
// saved coins as the rules write it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace ck {
class Button;
class Object;
class TextLabel;
}  // namespace ck

inline constexpr const char* kRefusedText = "Not Enough Money!";

class ShortfallNote : public ck::Cloneable<ShortfallNote> {
public:
    struct Purchase {
        ck::Ref<ck::Button> button;
        ck::Ref<ck::TextLabel> price;  // the price the button shows
    };
    ck::Ref<ck::Object> box;         // the message box
    ck::Ref<ck::TextLabel> textBox;  // its message
    ck::Ref<ck::TextLabel> note;
    std::vector<Purchase> purchases;

    // "45 more coins needed", "1 more coin needed".
    static std::string noteText(std::int64_t missing);

    // Binds a press handler to every purchase button: once, when the scene is built.
    void bindPurchases();
    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    void pressed(std::size_t index);
    std::int64_t missing_ = 0;
};

class LevelCoinsLook : public ck::Cloneable<LevelCoinsLook> {
public:
    ck::Ref<ck::TextLabel> label;
    ck::Ref<ck::Object> play;  // the play screen: shown only with it

    // "+92".
    static std::string earnedText(std::int32_t kills, float coinsPerKill);

    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;
};

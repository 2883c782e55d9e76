// UpgradeLooks: an upgrade button that says what it gives. Beside the rules' own level and price
// texts (left as the rules write them) it shows what the track gives now and after the next level
// (shots a second, castle hit points, seconds of rage), a row of pips for the levels bought, and
// whether the coins reach the price: if not, the price turns to a warning colour and the button
// dims, though it stays pressable, so the purchase itself refuses and says why.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace ck {
class Button;
class Image;
class TextLabel;
}  // namespace ck

struct UpdateStructor;

class UpgradeLooks : public ck::Cloneable<UpgradeLooks> {
public:
    enum class Track { FireRate, Castle, Rage };
    static constexpr ck::Color kShortOfCoins{1, 0.5f, 0.4f, 1};
    static constexpr ck::Color kDimmed{0.62f, 0.62f, 0.62f, 1};
    static constexpr ck::Color kPipOn{1, 0.85f, 0.3f, 1};
    static constexpr ck::Color kPipOff{0.1f, 0.2f, 0.12f, 1};

    Track track = Track::FireRate;
    ck::Ref<ck::Button> button;
    ck::Ref<ck::TextLabel> price;   // the rules' price text
    ck::Ref<ck::TextLabel> effect;  // what the next level gives
    std::vector<ck::Ref<ck::Image>> pips;

    // Now and after the next level: "10.0 → 10.5 shots/s", "120 → 140 HP", "3.0 → 3.2 s of
    // rage"; at the maximum "Best: 20.0 shots/s". Empty when a value is not one to show.
    static std::string effectText(Track track, float now, float next, bool atMax);

    void onFrame() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    float valueAt(const UpdateStructor& t, int level) const;
};

// What a track gives at `level` in the running game (shots a second of the weapon in hand, the
// castle's hit points, seconds of rage), or NaN when the game is not there to say.
float upgradeValueAt(UpgradeLooks::Track track, const UpdateStructor& t, int level);

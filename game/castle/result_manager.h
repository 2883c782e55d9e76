// ResultManager: the result screen. Each time it opens (its object becomes active at a level end)
// it shows whether the level was won, adds a random gain to the saved unlock progress (more after a
// win), animates the progress bar up to it, names the shop item being unlocked and, when the bar is
// full, unlocks it: the next result screen then names the following one (see unlock_progress.h).
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/picture/sprite.h"

namespace ck {
class Image;
class Object;
class TextLabel;
}  // namespace ck

class ResultManager : public ck::Cloneable<ResultManager> {
public:
    // Progress gained by one result under the game's own rules: a uniform draw from these closed
    // ranges (the scene plays its rule values' unlock gains).
    static constexpr float kWinGainMin = 0.1f, kWinGainMax = 0.2f;
    static constexpr float kLoseGainMin = 0.05f, kLoseGainMax = 0.1f;

    // The big win or lose picture.
    ck::Ref<ck::Image> gameResult;
    // The progress bar: its fill is the progress, its sprite the item being unlocked.
    ck::Ref<ck::Image> fillAmounting;
    ck::Ref<ck::TextLabel> unlockStaffName;
    ck::Ref<ck::TextLabel> percent;
    // The bonus panel, shown after a win, and its button, hidden whenever the screen opens.
    ck::Ref<ck::Object> extraBouns;
    ck::Ref<ck::Object> extraBounsBTN;
    // The progress gained by this result.
    float targetAmount = 0;
    // Pictures of the castles and weapons in unlock order: entry k is castle / weapon id k + 1.
    std::vector<ck::Sprite> newTowers;
    std::vector<ck::Sprite> newWeapons;
    // Entry 0 the win picture, entry 1 the lose picture.
    std::vector<ck::Sprite> resultPngs;

    // Animates the bar up to `target`, a frame's time per frame (a full bar takes one second).
    ck::Routine Loader(float target);

    // The result step.
    void onActivate() override;
    void remapRefs(const ck::RefRemap& r) override;

private:
    // Gives `percent` its text and shows it.
    void showPercent(const std::string& text);
};

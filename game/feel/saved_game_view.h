// SavedGameView: the saved game record as the screens' looks read it, parsed once per change of
// the store instead of once per look and frame. The menu's upgrade buttons and shop cards compare
// the coins with their prices every frame; each used to read and parse the record itself.
//
// The view keeps the record it parsed with the store's change count at that moment. A write the
// game makes moves the count at once, so the looks show it in the same frame; another process's
// commit is looked for once a frame, at the first read of the frame, so the looks show it on the
// next frame. Without the rules' warning and backup of an unreadable record (the rules do that on
// their own reads): an absent or unreadable record reads as the default one.
#pragma once

#include <cstdint>

#include "game/core/game_data.h"

namespace ck {
class Scene;
}  // namespace ck

class SavedGameView {
public:
    // The record as the store holds it now (as of this frame's look for other writers).
    const GameData& record(const ck::Scene& scene);

private:
    GameData record_;
    bool parsed_ = false;
    std::uint64_t changeCount_ = 0;
    std::uint64_t lookedInFrame_ = 0;
    bool looked_ = false;
};

// Labels an upgrade button from its track: child number 1 holds the level text and child number 2
// the price text (both text labels). Used by the owner of each button when it starts up and by
// each purchase after a press.
#pragma once

#include "game/core/update_structor.h"

namespace ck {
class Button;
}

// Writes upgradeLabel(trackId, track) onto `button`; at the maximum the button is made not
// interactable. A missing child or label is skipped (the scene should provide both).
void labelUpgradeButton(ck::Button& button, int trackId, const UpdateStructor& track);

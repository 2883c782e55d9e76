// Boss cues: the warning banner.
#include "game/feel/boss_cues.h"

#include <algorithm>
#include <cmath>

#include "game/feel/cue_support.h"
#include "game/flow/game_events.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/text_label.h"

// Pulses a warning label when a boss arrives: the OnBoss event loads a countdown, and each frame
// sets the label's visibility and colour from what is left of it. The subscription follows the
// component's active state, and activation hides the label.
void BossCues::onActivate() {
    if (ck::TextLabel* w = warning.get()) w->setEnabled(false);
    GameEvents* events = gameEvents(scene());
    keepSubscribed(true, subscribed_, events ? &events->OnBoss : nullptr, *this, &BossCues::Boss);
}

void BossCues::onDeactivate() {
    GameEvents* events = gameEvents(scene());
    keepSubscribed(false, subscribed_, events ? &events->OnBoss : nullptr, *this, &BossCues::Boss);
}

void BossCues::Boss() {
    left_ = kWarningSeconds;
}

void BossCues::onFrame() {
    ck::TextLabel* w = warning.get();
    const float dt = cueSeconds(scene());
    if (w) {
        const bool on = left_ > 0 && shownNow(play.get());
        if (w->enabled() != on) w->setEnabled(on);
        if (on) {
            const float t = kWarningSeconds - left_;
            // Two beats a second: green is 0.75 at t = 0, 0.35 at t = 0.25 and 0.75 again at t =
            // 0.5.
            const float beat = 0.5f + 0.5f * std::cos(t * 2 * 3.14159265f * 2);
            w->color = {1, 0.35f + 0.4f * beat, 0.25f, std::min(1.0f, left_ * 2)};
        }
    }
    // Runs down even while the label is hidden or missing, and stops at exactly 0.
    left_ = left_ > dt ? left_ - dt : 0.0f;
}

void BossCues::remapRefs(const ck::RefRemap& r) {
    r(warning);
    r(play);
}

// Castle cues: the shake, the red edge and the low-health pulse.
#include "game/feel/castle_cues.h"

#include <algorithm>
#include <cmath>

#include "game/core/game_events.h"
#include "game/feel/cue_support.h"
#include "game/feel/settings_panel.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/render/view_shake.h"
#include "platform/ui/image.h"

// Turns castle hits and the health bar's fill into a view shake and two glows. A hit only starts
// the shake and a countdown; the frame step draws the edge glow from that countdown and works the
// low-health glow out afresh from the bar. Activation hides both glows and subscribes,
// deactivation unsubscribes, and one shared flag keeps repeated calls from subscribing twice.
void CastleCues::onActivate() {
    if (ck::Image* glow = warningGlow.get()) glow->setEnabled(false);
    if (ck::Image* e = edge.get()) e->setEnabled(false);
    GameEvents* events = gameEvents(scene());
    keepSubscribed(true, subscribed_, events ? &events->OnCastleHit : nullptr, *this,
                   &CastleCues::CastleHit);
}

void CastleCues::onDeactivate() {
    GameEvents* events = gameEvents(scene());
    keepSubscribed(false, subscribed_, events ? &events->OnCastleHit : nullptr, *this,
                   &CastleCues::CastleHit);
}

void CastleCues::CastleHit(float /*hit*/, float /*left*/) {
    const bool still = reducedMotion(settings.get());
    // A further hit restarts the countdown at its full length; hits do not add up.
    flash_ = still ? kSteadySeconds : kFlashSeconds;
    if (still) return;
    if (ck::ViewShake* shake = scene().system<ck::ViewShake>())
        shake->start(kShakeSeconds, kShakeAmplitude);
}

void CastleCues::onFrame() {
    const float dt = cueSeconds(scene());
    // Wrapping keeps the float small enough for smooth steps. 1000 seconds hold exactly 3000 beats
    // of the sine below, so the wrap causes no jump.
    time_ = std::fmod(time_ + dt, 1000.0f);
    if (ck::Image* e = edge.get()) {
        const bool on = flash_ > 0 && shownNow(play.get());
        if (e->enabled() != on) e->setEnabled(on);
        const bool still = reducedMotion(settings.get());
        // With 0.2 s left of 0.4 the alpha is 0.5. The cap matters when reduced motion is switched
        // off during a hold: 0.8 / 0.4 would give 2.
        if (on) e->color = {1, 1, 1, still ? kSteadyAlpha : std::min(1.0f, flash_ / kFlashSeconds)};
    }
    flash_ = flash_ > dt ? flash_ - dt : 0.0f;

    const ck::Image* bar = healthBar.get();
    ck::Image* glow = warningGlow.get();
    if (!bar || !glow) return;
    const float fill = bar->fillAmount();
    warning_ = fill > 0 && fill < kWarningFill && bar->object().activeInHierarchy();
    if (glow->enabled() != warning_) glow->setEnabled(warning_);
    if (!warning_) return;
    // Over exactly the part of the bar that is left, three beats a second.
    glow->setFillAmount(fill);
    const float k =
        reducedMotion(settings.get()) ? 0.6f : 0.5f + 0.5f * std::sin(time_ * 6.0f * 3.14159265f);
    // The alpha swings between 0.2 and 0.9, or holds at 0.62 with reduced motion.
    glow->color = {1, 1, 1, 0.2f + 0.7f * k};
}

void CastleCues::remapRefs(const ck::RefRemap& r) {
    r(edge);
    r(healthBar);
    r(warningGlow);
    r(play);
    r(settings);
}

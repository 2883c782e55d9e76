// Rage cues: the tint, the border and the pulsing meter.
#include "game/feel/rage_cues.h"

#include <cmath>

#include "game/core/game_events.h"
#include "game/feel/cue_support.h"
#include "game/feel/settings_panel.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/ui/image.h"

namespace {
void show(ck::Image* image, bool on) {
    if (image && image->enabled() != on) image->setEnabled(on);
}
}  // namespace

void RageCues::onActivate() {
    show(meterGlow.get(), false);
    show(tint.get(), false);
    show(border.get(), false);
    GameEvents* events = gameEvents(scene());
    keepSubscribed(true, subscribed_, events ? &events->OnRage : nullptr, *this, &RageCues::Rage);
}

void RageCues::onDeactivate() {
    GameEvents* events = gameEvents(scene());
    keepSubscribed(false, subscribed_, events ? &events->OnRage : nullptr, *this, &RageCues::Rage);
}

void RageCues::Rage(bool active) {
    raging_ = active;
    // The sine restarts at 0, so each rage begins at the middle of the pulse and brightens.
    time_ = 0;
}

void RageCues::onFrame() {
    // Wrapped to keep the float precise. 1000 s hold exactly 2500 beats at 2.5 a second, so the
    // pulse does not jump at the wrap.
    time_ = std::fmod(time_ + cueSeconds(scene()), 1000.0f);
    const ck::Object* p = play.get();
    const ck::Object* shade = pauseShade.get();
    // raging_ itself is left alone under the pause screen, so tint and border return when it
    // closes, if rage is still on.
    const bool on = raging_ && p && p->activeInHierarchy() && !(shade && shade->activeInHierarchy());
    // Swings between 0 and 1, for example 1 at 0.1 s. Held at 0.5, the tint stays at alpha 0.875.
    const float pulse = reducedMotion(settings.get())
                            ? 0.5f
                            : 0.5f + 0.5f * std::sin(time_ * 2 * 3.14159265f * 2.5f);
    show(tint.get(), on);
    show(border.get(), on);
    if (on) {
        if (ck::Image* t = tint.get()) t->color = {1, 1, 1, 0.75f + 0.25f * pulse};
        if (ck::Image* b = border.get()) b->color = {1, 1, 1, 0.65f + 0.35f * pulse};
    }
    const ck::Image* m = meter.get();
    ck::Image* glow = meterGlow.get();
    // The glow depends on rage and the meter alone, not on the play screen or the pause shade.
    show(glow, raging_ && m);
    if (raging_ && m && glow) {
        // A light over what is left of the meter, brightest on each beat.
        glow->setFillAmount(m->fillAmount());
        glow->color = {1, 1, 1, 0.6f * pulse};
    }
}

void RageCues::remapRefs(const ck::RefRemap& r) {
    r(tint);
    r(border);
    r(meter);
    r(meterGlow);
    r(play);
    r(pauseShade);
    r(settings);
}

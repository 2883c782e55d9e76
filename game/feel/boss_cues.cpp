// Boss cues: the warning banner and the marker over the boss.
#include "game/feel/boss_cues.h"

#include <algorithm>
#include <cmath>

#include "game/core/game_events.h"
#include "game/enemies/boss.h"
#include "game/feel/cue_support.h"
#include "game/feel/settings_panel.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/camera.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_rect.h"

namespace {

// Above the boss's head: it is larger than a walker.
constexpr ck::Vec3 kAboveBoss{0, 3.4f, 0};

}  // namespace

void BossCues::onActivate() {
    if (ck::TextLabel* w = warning.get()) w->setEnabled(false);
    if (ck::Image* c = card.get()) c->setEnabled(false);
    showMarker(false);
    GameEvents* events = gameEvents(scene());
    keepSubscribed(true, subscribed_, events ? &events->OnBoss : nullptr, *this, &BossCues::Boss);
}

void BossCues::onDeactivate() {
    GameEvents* events = gameEvents(scene());
    keepSubscribed(false, subscribed_, events ? &events->OnBoss : nullptr, *this, &BossCues::Boss);
}

void BossCues::Boss() {
    left_ = kWarningSeconds;
    // The boss was placed just now: the one active on the field.
    boss_.reset();
    for (const auto& root : scene().roots()) {
        if (!root->activeInHierarchy()) continue;
        if (::Boss* b = root->firstInChildren<::Boss>()) {
            boss_ = ck::ref<Enemy>(*b);
            break;
        }
    }
}

void BossCues::showMarker(bool shown) {
    if (ck::Image* m = marker.get(); m && m->enabled() != shown) m->setEnabled(shown);
}

void BossCues::onFrame() {
    ck::TextLabel* w = warning.get();
    const float dt = cueSeconds(scene());
    const bool onField = shownNow(play.get()) && !shownNow(pauseShade.get());
    if (w) {
        const bool on = left_ > 0 && onField;
        if (w->enabled() != on) w->setEnabled(on);
        ck::Image* c = card.get();
        if (c && c->enabled() != on) c->setEnabled(on);
        if (on) {
            const float t = kWarningSeconds - left_;
            const float beat = reducedMotion(settings.get())
                                   ? 1.0f
                                   : 0.5f + 0.5f * std::cos(t * 2 * 3.14159265f * 2);
            // Fading out together in the last half second; the text's contrast with its card
            // holds at every moment in between.
            const float fade = std::min(1.0f, left_ * 2);
            w->color = {kBannerText.r, kBannerText.g, kBannerText.b, fade};
            if (c) {
                const ck::Color shade = ck::lerp(kCardDark, kCardLight, beat);
                c->color = {shade.r, shade.g, shade.b, shade.a * fade};
            }
        }
    }
    left_ = left_ > dt ? left_ - dt : 0.0f;

    const Enemy* boss = boss_.get();
    ck::Image* m = marker.get();
    const ck::Canvas* c = canvas.get();
    const bool walking = boss && boss->object().activeInHierarchy() && boss->myHealth > 0;
    std::optional<ck::Vec2> at;
    // After the banner, which it would run into at the far end of the field.
    if (walking && onField && left_ <= 0 && m && c)
        at = cuePoint(scene(), ck::Camera::main(scene()), *c,
                      boss->object().position() + kAboveBoss);
    showMarker(at.has_value());
    if (at)
        if (ck::UiRect* rect = m->object().get<ck::UiRect>())
            rect->place({0, 0}, *at, {kMarkerSize, kMarkerSize}, {0.5f, 1});
}

void BossCues::remapRefs(const ck::RefRemap& r) {
    r(warning);
    r(card);
    r(marker);
    r(canvas);
    r(play);
    r(pauseShade);
    r(settings);
    r(boss_);
}

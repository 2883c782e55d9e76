// Hit cues: the flash, the burst, the deflected spark, the kill pop and the damage numbers.
#include "game/feel/hit_cues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/core/game_events.h"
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

// Over the enemy's chest rather than at its feet.
constexpr ck::Vec3 kAboveBody{0, 1.2f, 0};
// Longer than any picture's life in length(), so a hit with a number keeps its slot for this long.
constexpr float kNumberSeconds = 0.7f;
constexpr float kNumberRise = 110;  // canvas units over its life
// A number's height on the layer, and how close (world units) two hits are to stack.
constexpr float kNumberHeight = 70;
constexpr float kStackDistance = 1.5f;
// A cap of 3 gives four rows, 0 to 3. Later numbers share the top row rather than climb off the
// screen.
constexpr int kMostStacked = 3;

// Every picture is a square, so one side gives both its width and its height.
void place(ck::Object& o, ck::Vec2 at, float side) {
    if (ck::UiRect* rect = o.get<ck::UiRect>()) rect->place({0, 0}, at, {side, side});
}

// onFrame calls this for each running cue, so setEnabled is reached only when the state changes. A
// missing image is passed over.
void show(ck::Image* image, bool on) {
    if (image && image->enabled() != on) image->setEnabled(on);
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

}  // namespace

// The life of the pictures only. A number has its own, kNumberSeconds, and onFrame frees the slot
// after the longer of the two: 0.7 s for a counted hit with a number, 0.25 s for one without.
float HitCues::length(Kind kind) {
    switch (kind) {
        case Kind::Counted:
            return 0.25f;
        case Kind::Deflected:
            return 0.3f;
        case Kind::Kill:
            return 0.45f;
    }
    return 0.25f;
}

std::string HitCues::damageText(float damage) {
    // NaN and infinity give an empty text, which also keeps them away from the int cast below.
    if (!std::isfinite(damage)) return "";
    char buf[32];
    // 2.97 is within 0.05 of 3 and reads "-3", while 2.5 reads "-2.5". The test for a million
    // comes before the int cast, so the cast value always fits; 1500000 reads "-1.5e+06".
    const float rounded = std::round(damage);
    // Whole numbers read as such; a scene's absurd damage still fits the label.
    if (std::fabs(damage) >= 1e6f)
        std::snprintf(buf, sizeof buf, "-%.3g", static_cast<double>(damage));
    else if (std::fabs(damage - rounded) < 0.05f)
        std::snprintf(buf, sizeof buf, "-%d", static_cast<int>(rounded));
    else
        std::snprintf(buf, sizeof buf, "-%.1f", static_cast<double>(damage));
    return buf;
}

void HitCues::onActivate() {
    // live_ runs parallel to slots, one record for each, and a fresh record has age -1, which
    // means free. This is done before subscribing, so a hit finds the records ready.
    live_.assign(slots.size(), Live{});
    for (std::size_t i = 0; i < slots.size(); ++i) hideSlot(i);
    GameEvents* events = gameEvents(scene());
    keepSubscribed(true, subscribed_, events ? &events->OnEnemyHit : nullptr, *this, &HitCues::Hit);
}

void HitCues::onDeactivate() {
    GameEvents* events = gameEvents(scene());
    keepSubscribed(false, subscribed_, events ? &events->OnEnemyHit : nullptr, *this, &HitCues::Hit);
}

void HitCues::Hit(const EnemyHit& hit) {
    // Without slots there is nothing to draw on, and the modulo below would divide by zero.
    if (live_.empty()) return;
    Live& l = live_[next_];
    // Slots are taken in turn, even one whose cue is still running: with 8 slots the ninth hit
    // replaces the first.
    next_ = (next_ + 1) % live_.size();
    // The world point is fixed at the hit; onFrame projects it again each frame, so the cue keeps
    // its place in the field when the camera moves.
    l.at = hit.position + kAboveBody;
    // A kill comes first, so the last hit shows the pop whatever the counted flag says.
    l.kind = hit.killed ? Kind::Kill : hit.counted ? Kind::Counted : Kind::Deflected;
    l.blue = (l.kind == Kind::Deflected ? hit.shot : hit.enemy) == bulletType::Blue;
    l.age = 0;
    const SettingsPanel* s = settings.get();
    // Decided once, at the hit: changing the setting later does not touch a number already
    // floating. Without a settings panel there are no numbers.
    l.number = hit.counted && s && s->settings().damageNumbers;
    l.text = l.number ? damageText(hit.damage) : std::string();
    l.stack = 0;
    if (l.number) {
        // Over any number still in the first half of its rise here, so none covers another.
        int below = 0;
        // The new record is already filled in and would match itself, hence the first test. Quick
        // hits on one spot get rows 0, 1, 2, 3 and then 3 again; a number older than 0.35 s no
        // longer counts.
        for (const Live& other : live_)
            if (&other != &l && other.number && other.age >= 0 && other.age < kNumberSeconds / 2 &&
                ck::length(other.at - l.at) < kStackDistance)
                below = std::max(below, other.stack + 1);
        l.stack = std::min(below, kMostStacked);
    }
}

// Turns off the pictures only. The record's age is left to the caller, and i must be a valid index
// into slots.
void HitCues::hideSlot(std::size_t i) {
    const Slot& slot = slots[i];
    show(slot.flash.get(), false);
    show(slot.ring.get(), false);
    if (ck::TextLabel* n = slot.number.get(); n && n->enabled()) n->setEnabled(false);
}

int HitCues::showing() const {
    int n = 0;
    // A cue counts from the moment of its hit, age 0, before it is first drawn.
    for (const Live& l : live_) n += l.age >= 0 ? 1 : 0;
    return n;
}

void HitCues::onFrame() {
    const float dt = cueSeconds(scene());
    const ck::Canvas* c = canvas.get();
    const bool onField = shownNow(play.get());
    const ck::Camera* camera = live_.empty() ? nullptr : ck::Camera::main(scene());
    const bool still = reducedMotion(settings.get());
    // slots is public and may change after onActivate has sized live_, so both lengths bound the
    // loop.
    for (std::size_t i = 0; i < live_.size() && i < slots.size(); ++i) {
        Live& l = live_[i];
        if (l.age < 0) continue;
        const float life = std::max(length(l.kind), l.number ? kNumberSeconds : 0.0f);
        std::optional<ck::Vec2> at = c ? cuePoint(scene(), camera, *c, l.at) : std::nullopt;
        // A cue that has no point on the canvas, or whose play screen is gone, ends for good: its
        // slot is freed and it does not come back when the point does.
        if (l.age > life || !at || !onField) {
            l.age = -1;
            hideSlot(i);
            continue;
        }
        const Slot& slot = slots[i];
        const float t = lifeFraction(l.age, length(l.kind));
        // Past 1 the pictures are over, though the slot may live on for its number.
        const bool body = t <= 1;
        ck::Image* flash = slot.flash.get();
        ck::Image* ring = slot.ring.get();
        // Reduced motion drops the white disc but keeps the spark, since a deflected hit's ring is
        // grey and only the spark carries the shot's colour.
        show(flash, body && !(still && l.kind != Kind::Deflected));
        show(ring, body);
        if (body && flash && ring) {
            const float fade = 1 - t;
            const ck::Color own = cueColour(l.blue);
            switch (l.kind) {
                case Kind::Counted:
                    // The sprite is set on each frame because a slot is reused by every kind and
                    // may still hold the spark.
                    flash->sprite = disc;
                    flash->color = {1, 1, 1, 0.95f * fade};
                    place(flash->object(), *at, lerp(90, 140, t));
                    ring->color = {own.r, own.g, own.b, 0.9f * fade};
                    // The ring outgrows the disc: halfway through it is 135 wide against the
                    // disc's 115.
                    place(ring->object(), *at, lerp(70, 200, t));
                    break;
                case Kind::Kill:
                    flash->sprite = disc;
                    flash->color = {1, 1, 0.85f, fade};
                    place(flash->object(), *at, lerp(140, 230, t));
                    ring->color = {own.r, own.g, own.b, fade};
                    place(ring->object(), *at, lerp(90, 340, t));
                    break;
                case Kind::Deflected: {
                    // A spark that jumps aside, in the colour that did not work.
                    flash->sprite = spark;
                    flash->color = {own.r, own.g, own.b, fade};
                    // Odd slots jump right and even ones left, up to 40 units, so two deflected
                    // hits in a row part instead of overlapping.
                    const float side = (i % 2 ? 1.0f : -1.0f) * 40 * t;
                    place(flash->object(), {at->x + side, at->y - 30 * t}, lerp(90, 50, t));
                    ring->color = {0.6f, 0.6f, 0.6f, 0.6f * fade};
                    place(ring->object(), *at, lerp(60, 100, t));
                    break;
                }
            }
        }
        if (ck::TextLabel* n = slot.number.get()) {
            // The number runs on its own clock, so it goes on rising after the flash and ring have
            // gone.
            const float nt = lifeFraction(l.age, kNumberSeconds);
            const bool on = l.number && nt <= 1;
            if (n->enabled() != on) n->setEnabled(on);
            if (on) {
                n->text = l.text;
                // Fully opaque for the first half, then fading in a straight line: at nt = 0.75
                // the alpha is 0.5.
                n->color = {1, 0.95f, 0.6f, nt < 0.5f ? 1.0f : 2 * (1 - nt)};
                // Smaller y is higher. Row 0 starts 70 units above the point and ends 180 above;
                // row 2 starts 210 above, clear of the rows below it.
                if (ck::UiRect* rect = n->object().get<ck::UiRect>())
                    rect->place({0, 0},
                                {at->x, at->y - kNumberHeight * static_cast<float>(1 + l.stack) -
                                            kNumberRise * nt},
                                {240, kNumberHeight});
            }
        }
        // Aged after drawing, so a new cue is seen at full strength once, however long the frame
        // was.
        l.age += dt;
    }
}

void HitCues::remapRefs(const ck::RefRemap& r) {
    for (Slot& s : slots) {
        r(s.flash);
        r(s.ring);
        r(s.number);
    }
    r(canvas);
    r(play);
    r(settings);
}

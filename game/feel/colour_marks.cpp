// The colour-blind cue's marks and their two symbols.
#include "game/feel/colour_marks.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/enemies/enemy.h"
#include "game/feel/settings_panel.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/camera.h"
#include "platform/input/screen.h"
#include "platform/picture/paint.h"
#include "platform/render/sprite_display.h"
#include "platform/ui/image.h"

namespace {

// A soft white, a shade under the white of a hit's flash, so the flash still reads over a mark.
constexpr ck::Color kSymbol{0.88f, 0.88f, 0.9f, 1};
constexpr ck::Color kRim{0.08f, 0.08f, 0.1f, 1};

// Shows `sprite` on the mark's drawing component, or hides it (a null sprite).
template <typename Drawing>
void show(Drawing& d, const ck::Sprite* sprite) {
    const bool on = sprite != nullptr;
    if (d.enabled() != on) d.setEnabled(on);
    if (on && !(d.sprite == *sprite)) d.sprite = *sprite;
}

}  // namespace

thread_local ColourMarks* ColourMarks::instance = nullptr;

ColourMarks::~ColourMarks() {
    if (instance == this) instance = nullptr;
}

void ColourMarks::onCreate() {
    instance = this;
}

void ColourMarks::onFrame() {
    if (const SettingsPanel* panel = settings.get()) shown = panel->settings().colourCue;
    worldSizePerDistance = 0;
    // Found once and kept while it is there and on: finding it walks the scene.
    const ck::Camera* kept = camera_.get();
    if (!kept || !kept->enabled() || !kept->object().activeInHierarchy()) {
        ck::Camera* found = ck::Camera::main(scene());
        camera_ = found ? ck::ref(*found) : ck::Ref<ck::Camera>();
    }
    const ck::Camera* camera = camera_.get();
    const ck::Screen* screen = scene().system<ck::Screen>();
    if (!camera || !screen || !(screen->size().y > 0)) return;
    const float fov = std::clamp(camera->fieldOfView, 1.0f, 179.0f) * 3.14159265f / 180.0f;
    const float perDistance = 2 * std::tan(fov / 2) / screen->size().y * kMinMarkPx;
    if (std::isfinite(perDistance) && perDistance > 0) worldSizePerDistance = perDistance;
    eye = camera->position();
}

void ColourMarks::remapRefs(const ck::RefRemap& r) {
    r(settings);
    r(camera_);
}

void ColourMark::onActivate() {
    update();
}

void ColourMark::onFrame() {
    update();
}

void ColourMark::update() {
    const ColourMarks* marks = ColourMarks::instance;
    bool on = marks && marks->shown;
    if (const Enemy* e = enemy.get()) on = on && e->isDie;
    bulletType c = colour;
    if (followsAmmo) {
        const GameManager* gm = GameManager::instance;
        if (const UIManager* ui = gm ? gm->uiManager.get() : nullptr) c = ui->currentBullet;
    }
    const ck::Sprite* sprite = on ? &marks->symbol(c) : nullptr;
    if (auto* d = object().get<ck::SpriteDisplay>()) {
        show(*d, sprite);
        if (on && d->faceCamera) keepReadable(*d, *marks);
    } else if (auto* i = object().get<ck::Image>())
        show(*i, sprite);
}

void ColourMark::keepReadable(ck::SpriteDisplay& d, const ColourMarks& marks) {
    if (!measured_) {
        measured_ = true;
        baseSize_ = d.size;
        basePosition_ = object().localPosition();
    }
    if (!(marks.worldSizePerDistance > 0) || !(baseSize_.x > 0)) return;
    const float distance = ck::length(object().position() - marks.eye);
    const float least = marks.worldSizePerDistance * distance;
    const float side = std::max(baseSize_.x, std::min(least, baseSize_.x * 4));
    if (!std::isfinite(side) || side == d.size.x) return;
    d.size = {side, baseSize_.y * side / baseSize_.x};
    object().setLocalPosition(basePosition_ + ck::Vec3{0, (d.size.y - baseSize_.y) * 0.5f, 0});
}

void ColourMark::remapRefs(const ck::RefRemap& r) {
    r(enemy);
}

// Five spikes standing on a band: the crest's outline, from the band's bottom left, clockwise.
ck::TexturePtr crestPicture(int size) {
    const float s = static_cast<float>(size), rim = s * 0.07f;
    const float left = s * 0.1f, right = s * 0.9f, bottom = s * 0.8f, band = s * 0.6f;
    const float top = s * 0.14f, valley = s * 0.42f;
    std::vector<ck::Vec2> outline{{left, bottom}};
    constexpr int kSpikes = 5;
    const float step = (right - left) / kSpikes;
    outline.push_back({left, band});
    for (int i = 0; i < kSpikes; ++i) {
        const float x = left + step * static_cast<float>(i);
        // The middle spike stands tallest.
        const float lift = (i == kSpikes / 2) ? -s * 0.06f : 0;
        outline.push_back({x + step * 0.5f, top + lift});
        outline.push_back({x + step, i + 1 < kSpikes ? valley : band});
    }
    outline.push_back({right, bottom});
    // Painted when first shown: a headless game never pays for it.
    return ck::paint::paintLater(
        "ColourMarkCrest", size, size, [outline = std::move(outline), rim](ck::paint::Painter& p) {
            for (std::size_t i = 0; i < outline.size(); ++i)
                p.line(outline[i], outline[(i + 1) % outline.size()], rim * 2, kRim);
            for (const ck::Vec2& v : outline) p.circle(v.x, v.y, rim, kRim);
            p.polygon(outline, kSymbol);
        });
}

// A round shield: a white disc in a dark rim, with a dark ring and boss at its heart.
ck::TexturePtr shieldPicture(int size) {
    const float s = static_cast<float>(size), c = s * 0.5f;
    return ck::paint::paintLater("ColourMarkShield", size, size, [s, c](ck::paint::Painter& p) {
        p.circle(c, c, s * 0.44f, kRim);
        p.circle(c, c, s * 0.44f - s * 0.07f, kSymbol);
        p.ring(c, c, s * 0.22f, s * 0.06f, kRim);
        p.circle(c, c, s * 0.08f, kRim);
    });
}

// The colour-blind cue's marks and their two symbols.
#include "game/feel/colour_marks.h"

#include <vector>

#include "game/enemies/enemy.h"
#include "game/feel/settings_panel.h"
#include "game/flow/game_manager.h"
#include "game/flow/ui_manager.h"
#include "platform/core/object.h"
#include "platform/render/paint.h"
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
}

void ColourMarks::remapRefs(const ck::RefRemap& r) {
    r(settings);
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
    if (auto* d = object().get<ck::SpriteDisplay>())
        show(*d, sprite);
    else if (auto* i = object().get<ck::Image>())
        show(*i, sprite);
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

// The colour-blind cue's objects.
#include "game/scene/colour_mark_objects.h"

#include "game/feel/colour_marks.h"
#include "game/scene/flow_objects.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/render/sprite_display.h"
#include "platform/ui/image.h"
#include "platform/ui/ui_rect.h"

namespace {

constexpr int kSymbolPx = 64;
// Over the castle's keep, in front of the skin (which faces -z) and its crown.
constexpr ck::Vec3 kOnCastle{0, 4.6f, -0.05f};
constexpr float kCastleMarkSize = 2.4f;
// Inside the indicator, a little smaller than its disc.
constexpr float kIndicatorInset = 24;

}  // namespace

ck::Object& addColourMark(ck::Scene& scene, ck::Object& parent, bulletType colour, ck::Vec3 at,
                          float size, const ck::Ref<Enemy>& enemy) {
    ck::Object& o = scene.createObject("ColourMark", &parent);
    o.setLocalPosition(at);
    auto& display = o.add<ck::SpriteDisplay>(ck::Sprite{}, ck::Vec2{size, size});
    display.faceCamera = true;
    // Over the figures and effects it marks.
    display.sortingOrder = 10;
    display.setEnabled(false);  // until its ColourMark gives it a symbol
    auto& mark = o.add<ColourMark>();
    mark.colour = colour;
    mark.enemy = enemy;
    return o;
}

ck::Ref<ColourMarks> buildColourMarks(ck::Scene& scene, const FlowObjects& flow,
                                      const ck::Ref<SettingsPanel>& settings) {
    ck::Object& keeper = scene.createObject("ColourMarks");
    ColourMarks& marks = keeper.add<ColourMarks>();
    marks.settings = settings;
    marks.crest = ck::Sprite(crestPicture(kSymbolPx));
    marks.shield = ck::Sprite(shieldPicture(kSymbolPx));

    if (ck::Object* castle = flow.castle.get()) {
        ck::Object& o = addColourMark(scene, *castle, bulletType::Red, kOnCastle, kCastleMarkSize);
        ck::SpriteDisplay* d = o.get<ck::SpriteDisplay>();
        d->faceCamera = false;  // flat on the castle's face, like the skin
        o.get<ColourMark>()->followsAmmo = true;
    }
    if (ck::Image* indicator = flow.nextBullet.get()) {
        ck::Object& o = scene.createObject("ColourMark", &indicator->object());
        o.add<ck::UiRect>().stretch(kIndicatorInset, kIndicatorInset, kIndicatorInset,
                                    kIndicatorInset);
        ck::Image& image = o.add<ck::Image>();
        image.raycastTarget = false;
        image.setEnabled(false);
        o.add<ColourMark>().followsAmmo = true;
    }
    return ck::ref(marks);
}

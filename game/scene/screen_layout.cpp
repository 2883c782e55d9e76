// Swapping the canvas between its portrait and landscape layouts.
#include "game/scene/screen_layout.h"

#include <vector>

#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/input/screen.h"
#include "platform/ui/canvas.h"

// Moves laid-out objects between two stored placements when the window's orientation flips.
// ScreenShape::fit picks the reference resolution each call and, on a flip, calls apply on the
// LandscapeRects below the canvas; one created later asks its nearest ScreenShape. Repeating the
// current orientation does nothing.
void LandscapeRect::apply(bool wantLandscape) {
    ck::UiRect* rect = object().get<ck::UiRect>();
    if (!rect || wantLandscape == inLandscape) return;
    if (wantLandscape) {
        // Saved at every switch to landscape, so portrait changes survive a round trip; changes
        // made in landscape are lost.
        portrait = Placement::of(*rect);
        landscape.into(*rect);
    } else {
        portrait.into(*rect);
    }
    inLandscape = wantLandscape;
}

void LandscapeRect::onCreate() {
    for (const ck::Object* p = &object(); p; p = p->parent())
        if (const ScreenShape* shape = p->get<ScreenShape>()) {
            // Before the first fit landscape() is only its default; that fit will place the
            // object.
            if (shape->fitted()) apply(shape->landscape());
            return;
        }
}

bool isLandscape(ck::Vec2 px) {
    // A square window counts as portrait.
    return px.x > px.y;
}

void ScreenShape::fit() {
    const ck::Screen* screen = scene().system<ck::Screen>();
    ck::Canvas* canvas = object().get<ck::Canvas>();
    if (!screen || !canvas) return;
    const ck::Vec2 px = screen->size();
    const bool wide = isLandscape(px);
    const ck::Vec2 ref = wide ? kLandscapeReference : kPortraitReference;
    canvas->referenceResolution = ref;
    // A window wider than the layout matches its height (field either side), a narrower one its
    // width (the layout gains height, which its anchors absorb).
    canvas->matchWidthOrHeight = px.x * ref.y >= px.y * ref.x ? 1.0f : 0.0f;
    // fitted_ lets the first portrait fit through, though landscape_ already starts false.
    if (fitted_ && wide == landscape_) return;
    fitted_ = true;
    landscape_ = wide;
    std::vector<LandscapeRect*> all;
    object().inChildren<LandscapeRect>(all, true);
    for (LandscapeRect* l : all) l->apply(wide);
}

void placeInLandscape(ck::Object& object, const ck::UiRect& rect) {
    if (LandscapeRect* l = object.get<LandscapeRect>()) {
        l->landscape = Placement::of(rect);
        return;
    }
    object.add<LandscapeRect>(Placement::of(rect));
}

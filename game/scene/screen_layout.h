// The canvas's two layouts: portrait (the 1080 x 1920 design) and landscape (1920 x 1080), picked
// by the window's shape. Internal to game/scene.
//
// ScreenShape, on the canvas object, keeps the canvas's reference resolution to the window's
// orientation and its scale matched to the shorter way of fitting, so the whole layout is always
// on screen, never stretched apart. An object that sits elsewhere in landscape carries a
// LandscapeRect with its landscape rectangle; ScreenShape swaps every one of them in or out
// whenever the orientation changes. Only positions change, never what is shown or what the game
// does.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/ui_rect.h"

namespace ck {
class Object;
}

// A UiRect's placement, as plain data.
struct Placement {
    ck::Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, position{}, size{};
    static Placement of(const ck::UiRect& r) {
        return {r.anchorMin, r.anchorMax, r.pivot, r.position, r.size};
    }
    void into(ck::UiRect& r) const {
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.pivot = pivot;
        r.position = position;
        r.size = size;
    }
};

class LandscapeRect : public ck::Cloneable<LandscapeRect> {
public:
    LandscapeRect() = default;
    explicit LandscapeRect(const Placement& l) : landscape(l) {}
    Placement landscape;
    Placement portrait;  // what the object's UiRect was when first laid out in landscape
    bool inLandscape = false;

    void apply(bool wantLandscape);
    // Built after the canvas was laid out (or inside a screen not shown yet): takes the canvas's
    // orientation when it first comes to life.
    void onCreate() override;
};

inline constexpr ck::Vec2 kPortraitReference{1080, 1920};
inline constexpr ck::Vec2 kLandscapeReference{1920, 1080};

class ScreenShape : public ck::Cloneable<ScreenShape> {
public:
    void onActivate() override { fit(); }
    void onFrame() override { fit(); }
    // Lays the canvas out for the current window now (the first frame would, too).
    void fit();
    bool landscape() const { return landscape_; }
    bool fitted() const { return fitted_; }

private:
    bool landscape_ = false;
    bool fitted_ = false;
};

// The rectangle an object takes in landscape (its UiRect stays its portrait one).
void placeInLandscape(ck::Object& object, const ck::UiRect& rect);
// Whether a window of `px` pixels gets the landscape layout.
bool isLandscape(ck::Vec2 px);

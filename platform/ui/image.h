// Image: a picture in the UI (panels, icons, bars), tinted and optionally partly filled.
//
// The fill amount is the shown fraction of the picture, always within 0..1: setFillAmount clamps
// what it is given (a NaN reads as 0), and fillAmount() returns the clamped value, so game code
// that sets a value and reads it back sees the clamp (the rage meter relies on this). The fill
// grows from the start edge (left / bottom / top for radial, clockwise) or from the end edge.
// A raycast target takes part in hit-testing: it is hit where it is drawn and blocks controls
// drawn under it (see ui_input.h). Every Image is a raycast target unless told otherwise. One that
// also takes presses is a modal shade: a press on it belongs to the UI, so the game under it never
// sees that press.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/picture/sprite.h"

namespace ck {

enum class FillMethod { Horizontal, Vertical, Radial };

class Image final : public Cloneable<Image> {
public:
    Image() = default;
    explicit Image(Sprite s, Color tint = {}) : sprite(std::move(s)), color(tint) {}

    Sprite sprite;
    Color color{};
    FillMethod fillMethod = FillMethod::Horizontal;
    bool fillFromEnd = false;
    bool raycastTarget = true;
    // With raycastTarget: a press where this is the topmost target is taken from the game.
    bool takesPresses = false;
    bool preserveAspect = false;

    float fillAmount() const { return fill_; }
    void setFillAmount(float amount) { fill_ = amount >= 0 ? (amount <= 1 ? amount : 1) : 0; }

private:
    float fill_ = 1;
};

}  // namespace ck

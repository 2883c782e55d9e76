// UiRect: where a UI object sits inside its parent's rectangle.
//
// Units are canvas units (see canvas.h), y down. The parent rectangle is the parent object's laid
// out rectangle (an object without a UiRect passes its parent's rectangle on unchanged; the canvas
// object's rectangle is the whole canvas). Layout, per axis:
//   anchor span  = parent.min + anchorMin × parent.size .. parent.min + anchorMax × parent.size
//   own size     = anchor span length + size
//   pivot point  = span start + pivot × span length + position
//   own min      = pivot point − pivot × own size
// So with anchorMin == anchorMax (the usual case) `size` is the object's size and `position` moves
// its pivot away from the anchor point; with anchors 0 and 1 the object stretches with its parent
// and `size` grows (positive) or shrinks (negative) it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/ui/rect.h"

namespace ck {

class UiRect final : public Cloneable<UiRect> {
public:
    UiRect() = default;
    // Fixed size at an anchor point of the parent, e.g. {0.5f, 1} with pivot {0.5f, 1} sits
    // centred on the parent's bottom edge.
    UiRect(Vec2 anchor, Vec2 pos, Vec2 sz, Vec2 pv = {0.5f, 0.5f})
        : anchorMin(anchor), anchorMax(anchor), pivot(pv), position(pos), size(sz) {}

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position{};
    Vec2 size{100, 100};

    UiRect& place(Vec2 anchor, Vec2 pos, Vec2 sz, Vec2 pv = {0.5f, 0.5f}) {
        anchorMin = anchorMax = anchor;
        pivot = pv;
        position = pos;
        size = sz;
        return *this;
    }
    // Fills the parent less the given margins.
    UiRect& stretch(float left = 0, float top = 0, float right = 0, float bottom = 0) {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        pivot = {0, 0};
        position = {left, top};
        size = {-(left + right), -(top + bottom)};
        return *this;
    }

    Rect layout(const Rect& parent) const;
};

}  // namespace ck

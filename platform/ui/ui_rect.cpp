// UiRect layout inside a parent rectangle.
#include "platform/ui/ui_rect.h"

namespace ck {

// Applies one calculation to both axes, turning anchors, pivot, position and size into a rectangle
// in the parent's units.
Rect UiRect::layout(const Rect& parent) const {
    auto axis = [](float pMin, float pLen, float aMin, float aMax, float pv, float pos, float sz,
                   float& outMin, float& outLen) {
        float spanStart = pMin + aMin * pLen;
        float spanLen = (aMax - aMin) * pLen;
        outLen = spanLen + sz;
        // For a parent 0..1920, anchors and pivot 1, position -20 and size 100, pivotAt is 1900
        // and outMin 1800.
        float pivotAt = spanStart + pv * spanLen + pos;
        outMin = pivotAt - pv * outLen;
    };
    Rect r;
    axis(parent.x, parent.width, anchorMin.x, anchorMax.x, pivot.x, position.x, size.x, r.x,
         r.width);
    axis(parent.y, parent.height, anchorMin.y, anchorMax.y, pivot.y, position.y, size.y, r.y,
         r.height);
    return r;
}

}  // namespace ck

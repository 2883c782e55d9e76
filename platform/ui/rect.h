// Rect: an axis-aligned rectangle in screen pixels or canvas units (origin top left, y down).
#pragma once

#include "platform/core/math.h"

namespace ck {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // The left and top edges are inside, the right and bottom ones are not, so two rectangles
    // that share an edge never both contain a point on it. Empty rectangles contain nothing.
    bool contains(Vec2 p) const {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace ck

// TextLabel: a line or a few lines of text in the UI (coin count, level, prices, messages).
//
// fontSize is the glyph height in canvas units. The renderer wraps text at the rectangle's width
// when `wrap` is set and places the block by `alignment` inside the object's rectangle.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace ck {

enum class TextAlign {
    TopLeft,
    Top,
    TopRight,
    Left,
    Center,
    Right,
    BottomLeft,
    Bottom,
    BottomRight
};

class TextLabel final : public Cloneable<TextLabel> {
public:
    TextLabel() = default;
    explicit TextLabel(std::string t, float size = 48, Color c = {})
        : text(std::move(t)), fontSize(size), color(c) {}

    std::string text;
    float fontSize = 48;
    Color color{};
    TextAlign alignment = TextAlign::Center;
    bool bold = false;
    bool wrap = true;
};

}  // namespace ck

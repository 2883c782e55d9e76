// Ready-made pictures of paint.h: panels, icons, castles, the crown and the beam frames.
#include "platform/render/paint.h"

namespace ck::paint {

TexturePtr solid(std::string name, Color c, int size) { return Painter(size, size, c).finish(std::move(name)); }

// The border is not stroked: a full-size shape in the border colour is drawn first and the fill is
// laid over it, inset on each side, so the order matters. For 64 by 32 with radius 8 and border 2,
// the fill starts at (2, 2), measures 60 by 28 and has radius 6. Reducing the radius by the border
// width keeps the corners concentric; it stops at 0 when the border is wider than the radius.
TexturePtr roundedRect(std::string name, int width, int height, float radius, Color fill, Color border,
                       float borderWidth) {
    Painter p(width, height);
    float w = static_cast<float>(p.width()), h = static_cast<float>(p.height());
    if (borderWidth > 0) {
        p.roundedRect(0, 0, w, h, radius, border);
        p.roundedRect(borderWidth, borderWidth, w - 2 * borderWidth, h - 2 * borderWidth,
                      std::max(0.0f, radius - borderWidth), fill);
    } else {
        p.roundedRect(0, 0, w, h, radius, fill);
    }
    return p.finish(std::move(name));
}

TexturePtr circle(std::string name, int diameter, Color c) {
    Painter p(diameter, diameter);
    // Half the width serves as both centre and radius, so the disc touches all four edges: 32
    // pixels give 16.
    float r = static_cast<float>(p.width()) * 0.5f;
    return p.circle(r, r, r, c).finish(std::move(name));
}

TexturePtr gradient(std::string name, int width, int height, Color top, Color bottom) {
    return Painter(width, height).verticalGradient(top, bottom).finish(std::move(name));
}

std::string_view iconName(Icon) { return "icon"; }
TexturePtr icon(Icon i, int size, Color c) { return circle(std::string(iconName(i)), size, c); }
TexturePtr castle(std::string name, int width, int height, Color body, int) {
    return Painter(width, height, body).finish(std::move(name));
}
TexturePtr crown(std::string name, int size, Color c) { return circle(std::move(name), size, c); }
TexturePtr beamFrame(std::string name, int width, int height, int, int, Color c) {
    return Painter(width, height, c).finish(std::move(name));
}

}  // namespace ck::paint

// Paint: pictures drawn in code, so the game ships no image files.
//
// A Painter is a small software canvas: shapes are filled with anti-aliased edges (coverage is
// sampled 4 × 4 per pixel) and blended over what is already there. Coordinates are texture pixels
// with the origin at the top left, y down. The ready-made pictures below cover what the game shows:
// panels and buttons, bars, icons, the castle skins, the crown and the beam frames.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/picture/texture.h"

namespace ck::paint {

class Painter {
public:
    // Sides are clamped to 1..Texture::kMaxSide.
    Painter(int width, int height, Color background = {0, 0, 0, 0});

    int width() const { return width_; }
    int height() const { return height_; }

    Painter& fill(Color c);
    Painter& rect(float x, float y, float w, float h, Color c);
    Painter& roundedRect(float x, float y, float w, float h, float radius, Color c);
    Painter& circle(float cx, float cy, float radius, Color c);
    Painter& ring(float cx, float cy, float radius, float thickness, Color c);
    // Filled polygon (even-odd rule), points in order.
    Painter& polygon(const std::vector<Vec2>& points, Color c);
    Painter& line(Vec2 a, Vec2 b, float thickness, Color c);
    // Over the whole picture: top colour to bottom colour, or left to right.
    Painter& verticalGradient(Color top, Color bottom);
    Painter& horizontalGradient(Color left, Color right);
    // Any shape: `inside(x, y)` in pixel coordinates, tested over the bounding box given.
    Painter& shape(float x0, float y0, float x1, float y1,
                   const std::function<bool(float, float)>& inside, Color c);

    Rgba8 pixel(int x, int y) const;
    // The canvas as texture rows (see Texture).
    std::vector<Rgba8> rows() const;
    TexturePtr finish(std::string name) const;

private:
    void blend(int x, int y, Color c, float coverage);
    int width_, height_;
    std::vector<Color> px_;
};

// A picture painted by `draw` on a width × height canvas of `background` when its pixels are
// first read (see Texture): making it costs nothing until something shows it. `draw` must be
// self-contained: it runs later, and perhaps on another thread.
TexturePtr paintLater(std::string name, int width, int height,
                      std::function<void(Painter&)> draw, Color background = {0, 0, 0, 0});

// --- ready-made pictures (each painted when first read, see paintLater) ---
TexturePtr solid(std::string name, Color c, int size = 4);
// A filled rounded rectangle with an optional border inside its edge.
TexturePtr roundedRect(std::string name, int width, int height, float radius, Color fill,
                       Color border = {0, 0, 0, 0}, float borderWidth = 0);
TexturePtr circle(std::string name, int diameter, Color c);
TexturePtr gradient(std::string name, int width, int height, Color top, Color bottom);

enum class Icon {
    Coin,
    Lock,
    Check,
    Pause,
    Play,
    Star,
    Bolt,
    Heart,
    Cross,
    Gun,
    Beam,
    Rocket,
    Tesla,
    Bullet
};
std::string_view iconName(Icon icon);
// A square icon drawn in `c` (the coin keeps its own gold shading and ignores `c`'s hue).
TexturePtr icon(Icon icon, int size, Color c = {1, 1, 1, 1});
// A castle silhouette in `body` colour; `style` 0, 1, 2 gives the three castle skins (one, two
// and three towers). Wider than tall by default proportions 4:3.
TexturePtr castle(std::string name, int width, int height, Color body, int style = 0);
TexturePtr crown(std::string name, int size, Color c);
// Frame `frame` of `frameCount` of an animated beam: a bright core with a wave that moves along
// the length, so the laser's frames differ and cycle smoothly. Tiles horizontally.
TexturePtr beamFrame(std::string name, int width, int height, int frame, int frameCount, Color c);

}  // namespace ck::paint

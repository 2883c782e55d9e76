// Texture: an immutable RGBA picture held in memory.
//
// Pictures are made in code (see paint.h) and never change once made, so they are shared as
// std::shared_ptr<const Texture> between every sprite, material and image that shows them; the
// OpenGL renderer uploads each one once and keys its cache by the shared pointer. A picture can
// be made with the code that paints it instead of its pixels: it is painted, once, when its pixels
// are first read, so a run that never shows it (headless) never pays for it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace ck {

// One pixel, 8 bits per channel, straight (not premultiplied) alpha.
struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(Rgba8, Rgba8) = default;
};
static_assert(sizeof(Rgba8) == 4, "pixels are uploaded as tightly packed RGBA bytes");

// Channels are clamped to 0..1 and rounded; a NaN channel reads as 0.
Rgba8 toRgba8(Color c);
Color toColor(Rgba8 p);

class Texture {
public:
    // Largest width or height accepted; bigger requests are clamped (a picture made in code never
    // needs more, and the clamp keeps width × height far from overflowing).
    static constexpr int kMaxSide = 4096;

    // A fully transparent picture. Sides are clamped to 1..kMaxSide.
    Texture(std::string name, int width, int height);
    // Rows top first, each left to right. A pixel vector of the wrong length is cut or padded
    // with transparent pixels to width × height.
    Texture(std::string name, int width, int height, std::vector<Rgba8> pixels);
    // Painted on first read: `paint` returns the rows as above (the same length rules apply). It
    // runs once, under a lock, so threads may read the picture at the same time.
    using Paint = std::function<std::vector<Rgba8>()>;
    Texture(std::string name, int width, int height, Paint paint);

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<Rgba8>& pixels() const {
        paintOnce();
        return pixels_;
    }
    // The pixel at column x, row y (row 0 at the top); coordinates are clamped to the picture.
    Rgba8 pixel(int x, int y) const;
    // width × height × 4 bytes, for upload.
    const std::uint8_t* bytes() const {
        return reinterpret_cast<const std::uint8_t*>(pixels().data());
    }

private:
    void paintOnce() const;

    std::string name_;
    int width_, height_;
    mutable std::once_flag painted_;
    mutable Paint paint_;  // empty once painted (or when made from pixels)
    mutable std::vector<Rgba8> pixels_;
};

using TexturePtr = std::shared_ptr<const Texture>;

}  // namespace ck

// Texture and colour conversions.
#include "platform/picture/texture.h"

#include <algorithm>
#include <cmath>

namespace ck {

namespace {
std::uint8_t channel(float v) {
    if (!(v >= 0)) return 0;  // NaN and negatives
    if (v >= 1) return 255;
    // Rounds to nearest, so 0.5 becomes 127.5 and then 128; the tests above keep the result within
    // a byte.
    return static_cast<std::uint8_t>(std::lround(v * 255.0f));
}
int side(int v) {
    return std::clamp(v, 1, Texture::kMaxSide);
}
}  // namespace

Rgba8 toRgba8(Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}
Color toColor(Rgba8 p) {
    return {p.r / 255.0f, p.g / 255.0f, p.b / 255.0f, p.a / 255.0f};
}

// The pixel count uses the clamped sides, which works because the class declares width_ and
// height_ before pixels_. A request for 0 by 5000 holds 1 × 4096 pixels.
Texture::Texture(std::string name, int width, int height)
    : name_(std::move(name)),
      width_(side(width)),
      height_(side(height)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {}

Texture::Texture(std::string name, int width, int height, std::vector<Rgba8> pixels)
    : name_(std::move(name)),
      width_(side(width)),
      height_(side(height)),
      pixels_(std::move(pixels)) {
    pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
}

Texture::Texture(std::string name, int width, int height, Paint paint)
    : name_(std::move(name)),
      width_(side(width)),
      height_(side(height)),
      paint_(std::move(paint)) {}

void Texture::paintOnce() const {
    // Concurrent first readers wait here until the painting ends. If paint_ throws, the flag stays
    // unset and paint_ is kept, so the next read tries again. paint_ must not read this same
    // texture, as that would re-enter the call.
    std::call_once(painted_, [this] {
        if (paint_) pixels_ = paint_();
        paint_ = nullptr;  // frees what the painting code held
        pixels_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    });
}

Rgba8 Texture::pixel(int x, int y) const {
    paintOnce();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    // Row-major: in a picture 4 wide, column 1 of row 2 is index 9.
    return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                   static_cast<std::size_t>(x)];
}

}  // namespace ck

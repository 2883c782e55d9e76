// TextureCache: each ck::Texture is uploaded once (premultiplied, with mipmaps) and found again by
// its address. The entry keeps a weak reference to the picture, so an address reused by a new
// picture after the old one was freed is noticed and uploaded afresh, never shown stale.
#include "platform/render/gl/gl_api.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/render/gl/gl_backend.h"

namespace ck::gl {
namespace {

// A non-zero reuse keeps that texture name and redefines its storage, so the new picture may have
// another size. The texture stays bound to GL_TEXTURE_2D on return.
GLuint makeTexture(int w, int h, const std::uint8_t* rgba, GLuint reuse) {
    GLuint id = reuse;
    if (!id) glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Must follow the level 0 upload, since the smaller levels are computed from it; a reused name
    // would otherwise keep its old ones.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return id;
}

}  // namespace

// Deleting textures needs the GL context, so the cache must go before it does.
TextureCache::~TextureCache() {
    for (auto& [key, e] : entries_) glDeleteTextures(1, &e.id);
    if (white_) glDeleteTextures(1, &white_);
    if (softDot_) glDeleteTextures(1, &softDot_);
}

// Call before get(), which hands out white_ for null and postponed pictures.
void TextureCache::build() {
    const std::uint8_t white[4 * 4 * 4] = {
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
        255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    white_ = makeTexture(4, 4, white, 0);
    // A round particle with a soft edge, premultiplied white.
    constexpr int n = 32;
    std::vector<std::uint8_t> dot(n * n * 4);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Pixel centres map to -1..1: x = 0 gives -0.96875 and x = 16 gives 0.03125, so the
            // dot is centred between pixels 15 and 16.
            float dx = (static_cast<float>(x) + 0.5f) / n * 2 - 1,
                  dy = (static_cast<float>(y) + 0.5f) / n * 2 - 1;
            float r = std::sqrt(dx * dx + dy * dy);
            float a = std::clamp(1.0f - r, 0.0f, 1.0f);
            // Smoothstep flattens the fade at the centre and the rim: 0.25 becomes 0.15625, stored
            // as 40, while 0.5 stays 0.5.
            a = a * a * (3 - 2 * a);
            auto v = static_cast<std::uint8_t>(std::lround(a * 255));
            std::uint8_t* p = &dot[static_cast<std::size_t>((y * n + x) * 4)];
            p[0] = p[1] = p[2] = p[3] = v;
        }
    }
    softDot_ = makeTexture(n, n, dot.data(), 0);
}

// Starts a new budget period. A negative or non-finite value lifts the limit; zero postpones every
// upload.
void TextureCache::limitUploads(double ms) {
    budgetMs_ = std::isfinite(ms) ? ms : -1;
    spentMs_ = 0;
    deferred_ = 0;
}

// Checks the time already spent, not the cost to come, so one upload may overrun: with a budget of
// 2 ms and 1.5 spent, a 3 ms upload still runs, and the next is postponed.
bool TextureCache::mayUpload() {
    if (budgetMs_ < 0 || spentMs_ < budgetMs_) return true;
    ++deferred_;
    return false;
}

unsigned TextureCache::upload(const Texture& t, unsigned reuse) {
    ++uploads_;
    const auto began = std::chrono::steady_clock::now();
    // The destructor runs after the return expression, so the measured time covers the conversion
    // and the GL calls in makeTexture().
    struct Spent {
        double& ms;
        std::chrono::steady_clock::time_point began;
        ~Spent() {
            ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                            began)
                      .count();
        }
    } spent{spentMs_, began};
    const std::size_t count =
        static_cast<std::size_t>(t.width()) * static_cast<std::size_t>(t.height());
    scratch_.resize(count * 4);
    const std::vector<Rgba8>& px = t.pixels();
    for (std::size_t i = 0; i < count && i < px.size(); ++i) {
        unsigned a = px[i].a;
        // Adding 127 rounds to nearest: 201 at alpha 128 gives 25855 / 255 = 101, where plain
        // division would give 100. Multiplying before the mipmaps are built keeps the colour of
        // transparent pixels from bleeding into edges.
        scratch_[i * 4 + 0] = static_cast<std::uint8_t>((px[i].r * a + 127) / 255);
        scratch_[i * 4 + 1] = static_cast<std::uint8_t>((px[i].g * a + 127) / 255);
        scratch_[i * 4 + 2] = static_cast<std::uint8_t>((px[i].b * a + 127) / 255);
        scratch_[i * 4 + 3] = static_cast<std::uint8_t>(a);
    }
    return makeTexture(t.width(), t.height(), scratch_.data(), reuse);
}

unsigned TextureCache::get(const TexturePtr& t) {
    if (!t) return white_;
    auto it = entries_.find(t.get());
    if (it != entries_.end()) {
        if (!it->second.owner.expired())
            return it->second.id;  // alive at this address: the same picture
        // The address belongs to a new picture now.
        if (!mayUpload()) return white_;
        it->second.owner = t;
        it->second.id = upload(*t, it->second.id);
        return it->second.id;
    }
    // No entry is stored for a postponed picture, so the next get() treats it as new.
    if (!mayUpload()) return white_;
    Entry e;
    e.owner = t;
    e.id = upload(*t, 0);
    entries_.emplace(t.get(), e);
    return e.id;
}

// Frees the textures of pictures that no longer exist. Erasing invalidates the iterator, so the
// loop continues from the one erase() returns.
void TextureCache::purge() {
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace ck::gl

// FontAtlas: a TrueType font baked once into a one-channel atlas with stb_truetype, and text laid
// out from it into glyph quads.
//
// Glyphs are baked at 64 pixels and scaled to each label's size; the atlas has mipmaps, so small
// labels stay smooth. Latin-1 plus the common punctuation block (dashes, quotes, ellipsis, bullet)
// and the euro sign are baked; any other character is drawn as '?'. Layout: lines break at '\n'
// and, when the label wraps, greedily at spaces (a word longer than the line is cut); the block
// is placed by the label's alignment. Everything works in canvas units, so one layout serves the
// screen and world canvases alike.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/render/gl/gl_api.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/render/gl/gl_backend.h"
#include "platform/ui/text_label.h"

namespace ck::gl {
namespace {

constexpr float kBakePx = 64;
constexpr int kAtlasW = 2048, kAtlasH = 1024;

struct RangeSpec {
    int first, count;
};
constexpr RangeSpec kRanges[] = {{32, 224}, {0x2010, 0x21}, {0x20AC, 1}};
constexpr int kRangeCount = 3;

// Decodes one UTF-8 sequence at text[i] and advances i; malformed input gives U+FFFD.
std::uint32_t decode(const std::string& text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    std::uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

}  // namespace

struct FontAtlas::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float bakeScale = 1;                         // font units -> bake pixels
    float ascent = 0, descent = 0, lineGap = 0;  // bake pixels
    std::vector<stbtt_packedchar> chars[kRangeCount];
    std::vector<std::pair<std::size_t, std::size_t>> lines;  // reused by every layout

    const stbtt_packedchar* find(std::uint32_t cp) const {
        for (int r = 0; r < kRangeCount; ++r) {
            auto first = static_cast<std::uint32_t>(kRanges[r].first);
            if (cp >= first && cp < first + static_cast<std::uint32_t>(kRanges[r].count))
                return &chars[r][cp - first];
        }
        return &chars[0]['?' - 32];
    }
    float kern(std::uint32_t a, std::uint32_t b) const {
        if (!a) return 0;
        return static_cast<float>(
                   stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b))) *
               bakeScale;
    }
};

FontAtlas::FontAtlas() : impl_(std::make_unique<Impl>()) {}

FontAtlas::~FontAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool FontAtlas::load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open font " + path;
        return false;
    }
    impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const unsigned char* d = impl_->data.data();
    int offset = stbtt_GetFontOffsetForIndex(d, 0);
    if (impl_->data.empty() || offset < 0 || !stbtt_InitFont(&impl_->info, d, offset)) {
        error = "not a TrueType font: " + path;
        return false;
    }
    impl_->bakeScale = stbtt_ScaleForPixelHeight(&impl_->info, kBakePx);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &asc, &desc, &gap);
    impl_->ascent = static_cast<float>(asc) * impl_->bakeScale;
    impl_->descent = static_cast<float>(desc) * impl_->bakeScale;
    impl_->lineGap = static_cast<float>(gap) * impl_->bakeScale;

    std::vector<unsigned char> pixels(static_cast<std::size_t>(kAtlasW) * kAtlasH);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, pixels.data(), kAtlasW, kAtlasH, 0, 2, nullptr)) {
        error = "cannot start the font atlas";
        return false;
    }
    stbtt_pack_range ranges[kRangeCount];
    for (int r = 0; r < kRangeCount; ++r) {
        impl_->chars[r].assign(static_cast<std::size_t>(kRanges[r].count), stbtt_packedchar{});
        ranges[r] = {};
        ranges[r].font_size = kBakePx;
        ranges[r].first_unicode_codepoint_in_range = kRanges[r].first;
        ranges[r].num_chars = kRanges[r].count;
        ranges[r].chardata_for_range = impl_->chars[r].data();
    }
    // A glyph that does not fit is left empty; the rest of the atlas is still good.
    stbtt_PackFontRanges(&pc, d, 0, ranges, kRangeCount);
    stbtt_PackEnd(&pc);

    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasW, kAtlasH, 0, GL_RED, GL_UNSIGNED_BYTE,
                 pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

float FontAtlas::measure(const std::string& text, std::size_t begin, std::size_t end,
                         float size) const {
    float k = size / kBakePx, w = 0;
    std::uint32_t prev = 0;
    for (std::size_t i = begin; i < end;) {
        std::uint32_t cp = decode(text, i);
        w += (impl_->kern(prev, cp) + impl_->find(cp)->xadvance) * k;
        prev = cp;
    }
    return w;
}

void FontAtlas::emit(QuadBuffer& out, const TextLabel& label, const Rect& rect,
                     const CanvasXform& xf, float alphaScale) {
    if (!texture_ || label.text.empty()) return;
    const float size = label.fontSize;
    if (!(std::isfinite(size) && size > 0.01f)) return;
    const float k = size / kBakePx;
    const std::string& text = label.text;
    auto& lines = impl_->lines;
    lines.clear();

    // Line breaking.
    const bool wrap = label.wrap && rect.width > 0;
    constexpr std::size_t kDone = std::string::npos;
    std::size_t start = 0;
    for (;;) {
        std::size_t i = start, breakAt = kDone, end = kDone, next = kDone;
        float width = 0;
        std::uint32_t prev = 0;
        for (;;) {
            if (i >= text.size()) {
                end = i;
                break;
            }
            if (text[i] == '\n') {
                end = i;
                next = i + 1;
                break;
            }
            std::size_t at = i;
            std::uint32_t cp = decode(text, i);
            float advance = (impl_->kern(prev, cp) + impl_->find(cp)->xadvance) * k;
            if (cp == ' ') breakAt = at;
            if (wrap && cp != ' ' && width + advance > rect.width && at > start) {
                end = breakAt != kDone ? breakAt : at;
                next = end;
                while (next < text.size() && text[next] == ' ') ++next;
                if (next >= text.size()) next = kDone;
                break;
            }
            width += advance;
            prev = cp;
        }
        lines.push_back({start, end});
        if (next == kDone) break;
        start = next;
    }

    const float lineH = (impl_->ascent - impl_->descent + impl_->lineGap) * k;
    const float blockH = lineH * static_cast<float>(lines.size()) - impl_->lineGap * k;
    float top = rect.y;
    switch (label.alignment) {
        case TextAlign::Left:
        case TextAlign::Center:
        case TextAlign::Right:
            top = rect.y + (rect.height - blockH) * 0.5f;
            break;
        case TextAlign::BottomLeft:
        case TextAlign::Bottom:
        case TextAlign::BottomRight:
            top = rect.y + rect.height - blockH;
            break;
        default:
            break;
    }
    const int column = static_cast<int>(label.alignment) % 3;  // 0 left, 1 centre, 2 right
    const Color c{label.color.r, label.color.g, label.color.b, label.color.a * alphaScale};
    const float invW = 1.0f / kAtlasW, invH = 1.0f / kAtlasH;

    for (std::size_t l = 0; l < lines.size(); ++l) {
        auto [b, e] = lines[l];
        float lineW = measure(text, b, e, size);
        float x = column == 0   ? rect.x
                  : column == 1 ? rect.x + (rect.width - lineW) * 0.5f
                                : rect.x + rect.width - lineW;
        float baseline = top + static_cast<float>(l) * lineH + impl_->ascent * k;
        std::uint32_t prev = 0;
        for (std::size_t i = b; i < e;) {
            std::uint32_t cp = decode(text, i);
            const stbtt_packedchar& g = *impl_->find(cp);
            x += impl_->kern(prev, cp) * k;
            prev = cp;
            if (g.x1 > g.x0 && cp != ' ') {
                float x0 = x + g.xoff * k, x1 = x + g.xoff2 * k;
                float y0 = baseline + g.yoff * k, y1 = baseline + g.yoff2 * k;
                float u0 = g.x0 * invW, u1 = g.x1 * invW, v0 = g.y0 * invH, v1 = g.y1 * invH;
                Vec3 p00 = xf.at(x0, y0), p10 = xf.at(x1, y0), p11 = xf.at(x1, y1),
                     p01 = xf.at(x0, y1);
                out.quad(texture_, true, Blend::Alpha,
                         {p00.x, p00.y, p00.z, u0, v0, c.r, c.g, c.b, c.a},
                         {p10.x, p10.y, p10.z, u1, v0, c.r, c.g, c.b, c.a},
                         {p11.x, p11.y, p11.z, u1, v1, c.r, c.g, c.b, c.a},
                         {p01.x, p01.y, p01.z, u0, v1, c.r, c.g, c.b, c.a});
            }
            x += g.xadvance * k;
        }
    }
}

}  // namespace ck::gl

// FontAtlas: a TrueType font baked with stb_truetype into one-channel atlases, and text laid out
// from it into glyph quads.
//
// Glyphs are baked at 64 pixels and scaled to each label's size; the atlas has mipmaps, so large
// and 3D labels stay smooth. Small text on the screen is another matter: a 64-pixel glyph scaled
// to a few pixels smears each stem over two pixels at half strength, and thin letters vanish ("re
// ease" for "release"). So text that ends up at most kCrispMaxPx high on the screen is drawn from
// glyphs baked at exactly its pixel size, placed on whole pixels, with the coverage of the
// smallest sizes raised (darkened stems) so every stroke inks at least one full pixel; and no
// screen text is drawn below FontAtlas::kMinTextPx, however small the layout gets. Latin-1 plus
// the common punctuation block (dashes, quotes, ellipsis, bullet) and the euro sign are baked; any
// other character is drawn as '?'. Layout: lines break at '\n' and, when the label wraps,
// greedily at spaces (a word longer than the line is cut); the block is placed by the label's
// alignment. Everything works in canvas units, so one layout serves the screen and world canvases
// alike; the glyph advances of every bake are in proportion, so the layout reads the 64-pixel one.
// The main atlas may be drawn a few runs of glyphs at a time (startLoad, loadSome), so a page's
// start-up frames stay short.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/render/gl/gl_api.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

#include "platform/render/gl/gl_backend.h"
#include "platform/ui/font_metrics.h"
#include "platform/ui/text_label.h"
#include "platform/ui/text_layout.h"

namespace ck::gl {
namespace {

constexpr float kBakePx = 64;
constexpr int kAtlasW = 2048, kAtlasH = 1024;
// At or below this many pixels high on the screen, text is drawn from glyphs of its own size.
constexpr int kCrispMaxPx = 32;
// Coverage gain of the smallest crisp bakes, easing to none at kUndarkenedPx.
constexpr float kStemDarkening = 2;
constexpr float kUndarkenedPx = 24;

struct RangeSpec {
    int first, count;
};
// Latin-1, the dashes and quotes, the euro, and the arrow of "now → next".
constexpr RangeSpec kRanges[] = {{32, 224}, {0x2010, 0x21}, {0x20AC, 1}, {0x2192, 1}};
constexpr int kRangeCount = 4;

// One bake of the font's glyphs at one pixel height, in its own texture.
struct GlyphSet {
    unsigned texture = 0;
    int width = 0, height = 0;
    std::vector<stbtt_packedchar> chars[kRangeCount];

    const stbtt_packedchar* find(std::uint32_t cp) const {
        for (int r = 0; r < kRangeCount; ++r) {
            auto first = static_cast<std::uint32_t>(kRanges[r].first);
            if (cp >= first && cp < first + static_cast<std::uint32_t>(kRanges[r].count))
                return &chars[r][cp - first];
        }
        return &chars[0]['?' - 32];
    }
};

// The font's glyphs at `px` pixels high packed into a width x height atlas, drawn a few at a time
// (start, then draw until done, then upload): a large atlas need not be drawn in one go. Only the
// code points the font has are drawn (the page's fonts are cut to the few the game writes, and
// drawing the missing-glyph box for every other one was most of the bake); the rest show as '?'.
struct AtlasBake {
    // Code points drawn by one draw() step at most.
    static constexpr int kSliceGlyphs = 24;

    std::vector<unsigned char> pixels;
    stbtt_pack_context pc{};
    bool started = false, fitted = true;
    std::vector<int> present[kRangeCount];
    std::vector<stbtt_packedchar> packed[kRangeCount];
    std::vector<stbtt_pack_range> slices;  // runs of at most kSliceGlyphs of one range
    std::vector<int> firstRect;            // of each slice, in rects
    std::vector<stbrp_rect> rects;
    std::size_t nextSlice = 0;

    AtlasBake() = default;
    AtlasBake(const AtlasBake&) = delete;
    AtlasBake& operator=(const AtlasBake&) = delete;
    ~AtlasBake() {
        if (started) stbtt_PackEnd(&pc);
    }

    // Packs every glyph's place; false when the atlas cannot be started.
    bool start(const stbtt_fontinfo& info, float px, int width, int height) {
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
        if (!stbtt_PackBegin(&pc, pixels.data(), width, height, 0, 2, nullptr)) return false;
        started = true;
        for (int r = 0; r < kRangeCount; ++r) {
            for (int cp = kRanges[r].first; cp < kRanges[r].first + kRanges[r].count; ++cp)
                if (stbtt_FindGlyphIndex(&info, cp) != 0) present[r].push_back(cp);
            packed[r].assign(present[r].size(), stbtt_packedchar{});
            for (std::size_t i = 0; i < present[r].size(); i += kSliceGlyphs) {
                stbtt_pack_range slice{};
                slice.font_size = px;
                slice.array_of_unicode_codepoints = present[r].data() + i;
                slice.num_chars = static_cast<int>(
                    std::min<std::size_t>(kSliceGlyphs, present[r].size() - i));
                slice.chardata_for_range = packed[r].data() + i;
                slices.push_back(slice);
            }
        }
        int glyphs = 0;
        for (const stbtt_pack_range& slice : slices) {
            firstRect.push_back(glyphs);
            glyphs += slice.num_chars;
        }
        rects.assign(static_cast<std::size_t>(glyphs), stbrp_rect{});
        if (glyphs == 0) return true;
        const int n = stbtt_PackFontRangesGatherRects(&pc, &info, slices.data(),
                                                      static_cast<int>(slices.size()),
                                                      rects.data());
        stbtt_PackFontRangesPackRects(&pc, rects.data(), n);
        return true;
    }

    // Draws the next `count` slices (negative: all that are left); true once all are drawn. A
    // glyph that did not fit is left empty, and the rest of the atlas is still good.
    bool draw(const stbtt_fontinfo& info, int count) {
        while (nextSlice < slices.size() && count-- != 0) {
            const std::size_t k = nextSlice++;
            if (!stbtt_PackFontRangesRenderIntoRects(
                    &pc, &info, &slices[k], 1,
                    rects.data() + firstRect[k]))
                fitted = false;
        }
        return nextSlice == slices.size();
    }

    // The glyphs' places into `out` and the atlas into a texture of its own (with mipmaps when
    // asked), every coverage value multiplied by `gain`. False when the glyphs did not all fit.
    bool finish(const stbtt_fontinfo& info, float gain, bool mipmaps, GlyphSet& out) {
        const int width = pc.width, height = pc.height;
        stbtt_PackEnd(&pc);
        started = false;
        for (int r = 0; r < kRangeCount; ++r) {
            out.chars[r].assign(static_cast<std::size_t>(kRanges[r].count), stbtt_packedchar{});
            for (std::size_t i = 0; i < present[r].size(); ++i)
                out.chars[r][static_cast<std::size_t>(present[r][i] - kRanges[r].first)] =
                    packed[r][i];
        }
        const stbtt_packedchar question = out.chars[0]['?' - 32];
        for (int r = 0; r < kRangeCount; ++r)
            for (int cp = kRanges[r].first; cp < kRanges[r].first + kRanges[r].count; ++cp)
                if (stbtt_FindGlyphIndex(&info, cp) == 0)
                    out.chars[r][static_cast<std::size_t>(cp - kRanges[r].first)] = question;
        if (gain > 1)
            for (unsigned char& v : pixels)
                v = static_cast<unsigned char>(
                    std::min(255.0f, std::round(static_cast<float>(v) * gain)));

        out.width = width;
        out.height = height;
        glGenTextures(1, &out.texture);
        glBindTexture(GL_TEXTURE_2D, out.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE,
                     pixels.data());
        if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        return fitted;
    }
};

// An atlas baked in one go (see AtlasBake); false when it cannot be started or the glyphs do not
// all fit (what fitted is still baked).
bool bake(const stbtt_fontinfo& info, float px, int width, int height, float gain, bool mipmaps,
          GlyphSet& out) {
    AtlasBake b;
    if (!b.start(info, px, width, height)) return false;
    b.draw(info, -1);
    return b.finish(info, gain, mipmaps, out);
}

}  // namespace

struct FontAtlas::Impl {
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float bakeScale = 1;                         // font units -> bake pixels
    float ascent = 0, descent = 0, lineGap = 0;  // bake pixels
    GlyphSet main;
    // Crisp bakes by pixel height, made the first time a size is drawn. A failed bake is kept
    // with texture 0, so it is not retried every frame and that size falls back to `main`.
    std::map<int, GlyphSet> crisp;
    std::vector<TextLine> lines;  // reused by every layout: labels are laid out every frame
    int bakesLeft = -1;           // crisp bakes this frame may still make; -1: any number
    std::unique_ptr<AtlasBake> pending;  // the main atlas while it is drawn (see loadSome)

    const stbtt_packedchar* find(std::uint32_t cp) const { return main.find(cp); }
    float kern(std::uint32_t a, std::uint32_t b) const {
        if (!a) return 0;
        return static_cast<float>(
                   stbtt_GetCodepointKernAdvance(&info, static_cast<int>(a), static_cast<int>(b))) *
               bakeScale;
    }
    const GlyphSet* crispSet(int px) {
        if (bakesLeft == 0 && crisp.find(px) == crisp.end()) return nullptr;  // a later frame's
        auto [it, made] = crisp.try_emplace(px);
        if (made) {
            // Only a bake spends the budget: sizes already baked, drawn before a new one each
            // frame, would otherwise keep it from ever being baked.
            if (bakesLeft > 0) --bakesLeft;
            const float darken = std::clamp(
                (kUndarkenedPx - static_cast<float>(px)) / (kUndarkenedPx - FontAtlas::kMinTextPx),
                0.0f, 1.0f);
            const float gain = 1 + (kStemDarkening - 1) * darken;
            // A quarter of the main atlas holds every glyph at up to kCrispMaxPx.
            if (!bake(info, static_cast<float>(px), kAtlasW / 4, kAtlasH / 4, gain, false,
                      it->second) &&
                it->second.texture) {
                glDeleteTextures(1, &it->second.texture);
                it->second.texture = 0;
            }
        }
        return it->second.texture ? &it->second : nullptr;
    }
};

FontAtlas::FontAtlas() : impl_(std::make_unique<Impl>()) {}

FontAtlas::~FontAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
    for (auto& [px, set] : impl_->crisp)
        if (set.texture) glDeleteTextures(1, &set.texture);
}

bool FontAtlas::load(const std::string& path, std::string& error) {
    if (!startLoad(path, error)) return false;
    return loadSome(-1, error);
}

bool FontAtlas::startLoad(const std::string& path, std::string& error) {
    impl_->pending.reset();
    if (!readFontFile(path, impl_->data, error)) return false;
    const unsigned char* d = impl_->data.data();
    int offset = impl_->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(d, 0);
    if (offset < 0 || !stbtt_InitFont(&impl_->info, d, offset)) {
        error = "not a TrueType font: " + path;
        return false;
    }
    impl_->bakeScale = stbtt_ScaleForPixelHeight(&impl_->info, kBakePx);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &asc, &desc, &gap);
    impl_->ascent = static_cast<float>(asc) * impl_->bakeScale;
    impl_->descent = static_cast<float>(desc) * impl_->bakeScale;
    impl_->lineGap = static_cast<float>(gap) * impl_->bakeScale;
    impl_->pending = std::make_unique<AtlasBake>();
    if (!impl_->pending->start(impl_->info, kBakePx, kAtlasW, kAtlasH)) {
        impl_->pending.reset();
        error = "cannot start the font atlas";
        return false;
    }
    return true;
}

bool FontAtlas::loadSome(int slices, std::string& error) {
    if (!impl_->pending) return loaded();
    if (!impl_->pending->draw(impl_->info, slices)) return false;
    // A glyph that does not fit is left empty; the rest of the atlas is still good.
    impl_->pending->finish(impl_->info, 1, true, impl_->main);
    impl_->pending.reset();
    if (!impl_->main.texture) {
        error = "cannot start the font atlas";
        return false;
    }
    texture_ = impl_->main.texture;
    return true;
}

bool FontAtlas::baking() const {
    return impl_->pending != nullptr;
}

void FontAtlas::limitBakes(int bakes) {
    impl_->bakesLeft = bakes;
}

std::uint64_t FontAtlas::bakes() const {
    return impl_ ? impl_->crisp.size() : 0;
}

float FontAtlas::measure(const std::string& text, std::size_t begin, std::size_t end,
                         float size) const {
    float k = size / kBakePx, w = 0;
    std::uint32_t prev = 0;
    for (std::size_t i = begin; i < end;) {
        std::uint32_t cp = decodeUtf8(text, i);
        w += (impl_->kern(prev, cp) + impl_->find(cp)->xadvance) * k;
        prev = cp;
    }
    return w;
}

void FontAtlas::emit(QuadBuffer& out, const TextLabel& label, const Rect& rect,
                     const CanvasXform& xf, float alphaScale) {
    if (!texture_ || label.text.empty()) return;
    float size = label.fontSize;
    if (!(std::isfinite(size) && size > 0.01f)) return;
    // On the screen: the size floor, and a crisp bake for small text (see the top of the file).
    const float ppu = xf.pixelsPerUnit;
    const GlyphSet* crisp = nullptr;
    if (std::isfinite(ppu) && ppu > 0) {
        const float px = std::max(size * ppu, kMinTextPx);
        if (px <= static_cast<float>(kCrispMaxPx)) {
            const int whole = static_cast<int>(std::lround(px));
            crisp = impl_->crispSet(whole);
            size = static_cast<float>(whole) / ppu;
        } else {
            size = px / ppu;
        }
    }
    const float k = size / kBakePx;
    const std::string& text = label.text;
    // Line breaking, as every layout of the game measures it.
    std::vector<TextLine>& lines = impl_->lines;
    breakLines(
        text, label.wrap && rect.width > 0 ? rect.width : 0,
        [&](std::uint32_t prev, std::uint32_t cp) {
            return (impl_->kern(prev, cp) + impl_->find(cp)->xadvance) * k;
        },
        lines);

    const float lineH = (impl_->ascent - impl_->descent + impl_->lineGap) * k;
    const float blockH = lineH * static_cast<float>(lines.size()) - impl_->lineGap * k;
    const float top = blockTop(label.alignment, rect, blockH);
    const Color c{label.color.r, label.color.g, label.color.b, label.color.a * alphaScale};
    const float invW = 1.0f / kAtlasW, invH = 1.0f / kAtlasH;
    auto glyph = [&](unsigned tex, float x0, float y0, float x1, float y1, float u0, float v0,
                     float u1, float v1) {
        Vec3 p00 = xf.at(x0, y0), p10 = xf.at(x1, y0), p11 = xf.at(x1, y1), p01 = xf.at(x0, y1);
        out.quad(tex, true, Blend::Alpha, {p00.x, p00.y, p00.z, u0, v0, c.r, c.g, c.b, c.a},
                 {p10.x, p10.y, p10.z, u1, v0, c.r, c.g, c.b, c.a},
                 {p11.x, p11.y, p11.z, u1, v1, c.r, c.g, c.b, c.a},
                 {p01.x, p01.y, p01.z, u0, v1, c.r, c.g, c.b, c.a});
    };

    for (std::size_t l = 0; l < lines.size(); ++l) {
        const auto [b, e] = lines[l];
        float lineW = measure(text, b, e, size);
        float x = lineLeft(label.alignment, rect, lineW);
        float baseline = top + static_cast<float>(l) * lineH + impl_->ascent * k;
        std::uint32_t prev = 0;
        for (std::size_t i = b; i < e;) {
            std::uint32_t cp = decodeUtf8(text, i);
            const stbtt_packedchar& g = *impl_->find(cp);
            x += impl_->kern(prev, cp) * k;
            prev = cp;
            if (cp != ' ' && crisp) {
                // The glyph's own bake, one texel to a pixel, from a whole pixel.
                const stbtt_packedchar& cg = *crisp->find(cp);
                if (cg.x1 > cg.x0) {
                    float x0 = (std::round(x * ppu) + cg.xoff) / ppu;
                    float y0 = (std::round(baseline * ppu) + cg.yoff) / ppu;
                    float x1 = x0 + static_cast<float>(cg.x1 - cg.x0) / ppu;
                    float y1 = y0 + static_cast<float>(cg.y1 - cg.y0) / ppu;
                    const float iw = 1.0f / static_cast<float>(crisp->width),
                                ih = 1.0f / static_cast<float>(crisp->height);
                    glyph(crisp->texture, x0, y0, x1, y1, cg.x0 * iw, cg.y0 * ih, cg.x1 * iw,
                          cg.y1 * ih);
                }
            } else if (cp != ' ' && g.x1 > g.x0) {
                glyph(texture_, x + g.xoff * k, baseline + g.yoff * k, x + g.xoff2 * k,
                      baseline + g.yoff2 * k, g.x0 * invW, g.y0 * invH, g.x1 * invW, g.y1 * invH);
            }
            x += g.xadvance * k;
        }
    }
}

}  // namespace ck::gl

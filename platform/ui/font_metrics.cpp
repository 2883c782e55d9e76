// FontMetrics from stb_truetype, compiled privately here (the renderer has its own copy for
// baking glyphs), with the renderer's character set: anything it does not bake is drawn as '?'.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include "platform/ui/font_metrics.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace ck {

namespace {

// Reads a font's bytes and answers width and height queries from its tables, as font units ×
// unitScale × the wanted size. A successful load has to come first: unitScale is 0 until then,
// which makes loaded() false and every measurement 0. Code points outside the set tested here are
// measured as '?'.
bool baked(std::uint32_t cp) {
    return (cp >= 32 && cp < 256) || (cp >= 0x2010 && cp < 0x2031) || cp == 0x20AC ||
           cp == 0x2192;
}

}  // namespace

struct FontMetrics::Impl {
    std::vector<unsigned char> data;
    // Points into `data` rather than copying it, so the bytes must stay unchanged for as long as
    // this is used.
    stbtt_fontinfo info{};
    float unitScale = 0;                         // font units per glyph height of 1
    float ascent = 0, descent = 0, lineGap = 0;  // font units
};

FontMetrics::FontMetrics() : impl_(std::make_unique<Impl>()) {}
FontMetrics::~FontMetrics() = default;

bool readFontFile(const std::string& path, std::vector<unsigned char>& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open font " + path;
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool FontMetrics::load(const std::string& path, std::string& error) {
    // Cleared before anything can fail, so a failed reload leaves the font unloaded instead of
    // pairing the old scale with new bytes.
    impl_->unitScale = 0;
    if (!readFontFile(path, impl_->data, error)) return false;
    const unsigned char* d = impl_->data.data();
    // An empty file opens and reads without error, so it is turned away here, before stb looks at
    // any bytes.
    const int offset = impl_->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(d, 0);
    if (offset < 0 || !stbtt_InitFont(&impl_->info, d, offset)) {
        error = "not a TrueType font: " + path;
        return false;
    }
    // The scale that makes ascent − descent equal 1: with 1600 and −400 font units it is 1/2000,
    // so at size 48 the ascent is 38.4.
    impl_->unitScale = stbtt_ScaleForPixelHeight(&impl_->info, 1);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &asc, &desc, &gap);
    impl_->ascent = static_cast<float>(asc);
    impl_->descent = static_cast<float>(desc);
    impl_->lineGap = static_cast<float>(gap);
    return true;
}

bool FontMetrics::loaded() const {
    return impl_->unitScale > 0;
}

float FontMetrics::advance(std::uint32_t prev, std::uint32_t cp, float size) const {
    if (!loaded()) return 0;
    if (!baked(cp)) cp = '?';
    int adv = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &adv, &bearing);
    int kern = 0;
    // The previous character gets the same '?' substitution, so the kerning pair is the one drawn.
    if (prev)
        kern = stbtt_GetCodepointKernAdvance(
            &impl_->info, static_cast<int>(baked(prev) ? prev : '?'), static_cast<int>(cp));
    return static_cast<float>(adv + kern) * impl_->unitScale * size;
}

float FontMetrics::ascent(float size) const {
    return impl_->ascent * impl_->unitScale * size;
}
float FontMetrics::descent(float size) const {
    return impl_->descent * impl_->unitScale * size;
}
float FontMetrics::lineGap(float size) const {
    return impl_->lineGap * impl_->unitScale * size;
}

}  // namespace ck

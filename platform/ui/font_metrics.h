// FontMetrics: the widths and line heights of a TrueType font, without drawing it, so layouts can
// be measured where there is no window (the layout checks, scripts).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ck {

// The bytes of a font file; false, with a one-line reason in `error`, when it cannot be read.
bool readFontFile(const std::string& path, std::vector<unsigned char>& out, std::string& error);

class FontMetrics {
public:
    FontMetrics();
    ~FontMetrics();
    FontMetrics(const FontMetrics&) = delete;
    FontMetrics& operator=(const FontMetrics&) = delete;

    // False, with a one-line reason in `error`, when the file is missing or not a TrueType font.
    bool load(const std::string& path, std::string& error);
    bool loaded() const;

    // At glyph height `size`: the advance of `cp` after `prev` (0 for none), kerning included.
    float advance(std::uint32_t prev, std::uint32_t cp, float size) const;
    float ascent(float size) const;
    float descent(float size) const;  // negative: below the baseline
    float lineGap(float size) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ck

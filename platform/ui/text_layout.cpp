// Line breaking and the placement of a label's block of lines.
#include "platform/ui/text_layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/font_metrics.h"
#include "platform/ui/text_label.h"

namespace ck {

// Turns a label's text into lines and a bounding box. Text is decoded one code point at a time,
// breakLines cuts it into byte ranges using widths from a callback, and measureLabel supplies that
// callback from the font, then walks the ranges again to place each line. Ranges index the
// original string, so they hold only while it is unchanged. Decoding consumes at least one byte
// per call, which keeps the loops moving, and callers must pass an index inside the text.
std::uint32_t decodeUtf8(const std::string& text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    std::uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so a newline or letter after a cut-off sequence is
        // still read on its own.
        if (i >= text.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

// Greedy: each line takes characters until one no longer fits. Empty text gives one empty line,
// and a final newline adds an empty last line.
void breakLines(const std::string& text, float wrapWidth, const Advance& advance,
                std::vector<TextLine>& lines, bool* cutWord) {
    lines.clear();
    if (cutWord) *cutWord = false;
    const bool wrap = wrapWidth > 0;
    constexpr std::size_t kDone = std::string::npos;
    std::size_t start = 0;
    for (;;) {
        std::size_t i = start, breakAt = kDone, end = kDone, next = kDone;
        float width = 0;
        // Reset for each line, so no kerning is applied across a break.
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
            std::uint32_t cp = decodeUtf8(text, i);
            float step = advance(prev, cp);
            if (cp == ' ') breakAt = at;
            // Spaces never force a break, and a line keeps at least one character however narrow
            // the width, or the loop would not advance. With 10 per character and a width of 35,
            // "ab cd" overflows at 'c' and breaks at the space into "ab" and "cd".
            if (wrap && cp != ' ' && width + step > wrapWidth && at > start) {
                if (breakAt == kDone && cutWord) *cutWord = true;
                end = breakAt != kDone ? breakAt : at;
                next = end;
                while (next < text.size() && text[next] == ' ') ++next;
                if (next >= text.size()) next = kDone;
                break;
            }
            width += step;
            prev = cp;
        }
        lines.push_back({start, end});
        if (next == kDone) break;
        start = next;
    }
}

float blockTop(TextAlign alignment, const Rect& rect, float blockH) {
    // Relies on TextAlign being declared in rows of three: Right is 5, so row 1 and column 2.
    // Reordering the enum breaks both placement functions.
    const int row = static_cast<int>(alignment) / 3;  // 0 top, 1 middle, 2 bottom
    if (row == 1) return rect.y + (rect.height - blockH) * 0.5f;
    if (row == 2) return rect.y + rect.height - blockH;
    return rect.y;
}

float lineLeft(TextAlign alignment, const Rect& rect, float lineW) {
    const int column = static_cast<int>(alignment) % 3;  // 0 left, 1 centre, 2 right
    if (column == 1) return rect.x + (rect.width - lineW) * 0.5f;
    if (column == 2) return rect.x + rect.width - lineW;
    return rect.x;
}

TextExtent measureLabel(const FontMetrics& font, const TextLabel& label, const Rect& rect,
                        float pixelsPerUnit) {
    TextExtent out;
    float size = label.fontSize;
    if (label.text.empty() || !(std::isfinite(size) && size > 0.01f)) return out;
    // The renderer's size rule: never under the smallest pixel size, small sizes on whole pixels.
    if (std::isfinite(pixelsPerUnit) && pixelsPerUnit > 0) {
        const float px = std::max(size * pixelsPerUnit, kMinTextPx);
        // Rounded in pixels, then taken back to canvas units: 48 units at 0.55 is 26.4 px,
        // becoming 26 px or about 47.3 units, provided the minimum is lower.
        size = (px <= 32 ? std::round(px) : px) / pixelsPerUnit;
    }
    out.size = size;
    const Advance advance = [&](std::uint32_t prev, std::uint32_t cp) {
        return font.advance(prev, cp, size);
    };
    std::vector<TextLine> lines;
    breakLines(label.text, label.wrap ? rect.width : 0, advance, lines, &out.cutWord);
    out.lines = lines.size();
    const float lineH = font.ascent(size) - font.descent(size) + font.lineGap(size);
    // The gap counts only between lines, so the last line's is taken off.
    const float blockH = lineH * static_cast<float>(lines.size()) - font.lineGap(size);
    const float top = blockTop(label.alignment, rect, blockH);
    float left = 0, right = 0;
    bool first = true;
    for (const TextLine& line : lines) {
        float w = 0;
        std::uint32_t prev = 0;
        for (std::size_t i = line.begin; i < line.end;) {
            const std::uint32_t cp = decodeUtf8(label.text, i);
            w += advance(prev, cp);
            prev = cp;
        }
        const float x = lineLeft(label.alignment, rect, w);
        // The first line sets both edges; starting from 0 would stretch the box to the origin.
        left = first ? x : std::min(left, x);
        right = first ? x + w : std::max(right, x + w);
        first = false;
    }
    out.ink = {left, top, right - left, blockH};
    return out;
}

}  // namespace ck

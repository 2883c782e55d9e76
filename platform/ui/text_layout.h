// Text layout: how a label's text breaks into lines and where the block sits in its rectangle.
// The renderer draws by it and the layout checks measure by it, so both agree on every line.
//
// Lines break at '\n' and, when wrapping at a width, greedily at spaces; a word longer than the
// line is cut where it runs out of room (the layout reports that, since a word cut in two reads
// as two words). Widths come from an `Advance` callback: the width of a character after the one
// before it (0 for the first of a line), at the size being laid out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/rect.h"

namespace ck {

class TextLabel;
class FontMetrics;
enum class TextAlign;

// Decodes one UTF-8 sequence at text[i] and advances i; malformed input gives U+FFFD.
std::uint32_t decodeUtf8(const std::string& text, std::size_t& i);

struct TextLine {
    std::size_t begin = 0, end = 0;  // byte range of the line's text, spaces at a break left out
};

using Advance = std::function<float(std::uint32_t prev, std::uint32_t cp)>;

// The lines of `text` into `lines` (cleared first, so a caller that lays out every frame reuses
// its buffer); `wrapWidth` <= 0 for no wrapping. `cutWord` (when given) is set when a word had to
// be cut.
void breakLines(const std::string& text, float wrapWidth, const Advance& advance,
                std::vector<TextLine>& lines, bool* cutWord = nullptr);

// Where a block of lines `blockH` high starts in `rect`, by the alignment's row (top, middle,
// bottom), and where a line `lineW` wide starts, by its column (left, centre, right). The
// renderer and the measure place lines by these two, so they agree to the pixel.
float blockTop(TextAlign alignment, const Rect& rect, float blockH);
float lineLeft(TextAlign alignment, const Rect& rect, float lineW);

// The smallest text drawn on a screen, in pixels: smaller layouts are drawn at this size.
inline constexpr float kMinTextPx = 12;

// Where a label's text is drawn, in the units of `rect`.
struct TextExtent {
    Rect ink;               // the block of lines, placed by the label's alignment
    std::size_t lines = 0;  // 0 for an empty text
    bool cutWord = false;
    float size = 0;  // the glyph height drawn, in the units of `rect`
};
// `pixelsPerUnit` > 0 for a screen canvas (the minimum pixel size applies), 0 for none.
TextExtent measureLabel(const FontMetrics& font, const TextLabel& label, const Rect& rect,
                        float pixelsPerUnit);

}  // namespace ck

// Script lines within their bounds, checked before any parsing.
#include "app/script/line_limits.h"

namespace app {

// Reads straight from the stream buffer, so an overlong line is consumed up to its newline without
// being stored.
bool readScriptLine(std::istream& in, std::string& line) {
    line.clear();
    // Skipping whitespace here would swallow leading blanks and whole empty lines, and the line
    // count would slip.
    std::istream::sentry ok(in, /*noskipws=*/true);
    if (!ok) return false;
    std::streambuf* buffer = in.rdbuf();
    bool any = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            // A last line without a newline still counts and sets only eofbit; failbit means that
            // not one byte was left.
            in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
            return any;
        }
        any = true;
        if (c == '\n') return true;
        // The one byte kept past the bound lets lineBeyondLimits tell 1048577 bytes from exactly
        // 1048576.
        if (line.size() <= kMaxLineBytes) line.push_back(static_cast<char>(c));
    }
}

std::string lineBeyondLimits(std::string_view line) {
    if (line.size() > kMaxLineBytes)
        return "a line may hold at most " + std::to_string(kMaxLineBytes) + " bytes (1 MiB)";
    // Brackets inside strings do not nest; a string's escaped quote does not end it.
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : line) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // 64 brackets open at once pass; the 65th is refused.
            if (++depth > kMaxLineDepth)
                return "a line may nest arrays and objects at most " +
                       std::to_string(kMaxLineDepth) + " deep";
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A stray closing bracket leaves depth at 0 and is left to the parser.
            --depth;
        }
    }
    return {};
}

}  // namespace app

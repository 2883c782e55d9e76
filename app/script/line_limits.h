// The bounds of one script line: its length and how deep its brackets nest. A line past either is
// answered with an error naming the bound, without being parsed, so whatever a line holds the
// memory it takes stays bounded (a parser builds a value many times the size of its text, and a
// line of brackets alone takes one frame of nesting per byte).
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

namespace app {

inline constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;  // 1 MiB
inline constexpr int kMaxLineDepth = 64;

// Reads one line as std::getline does, but keeps at most kMaxLineBytes + 1 of its bytes: the rest
// of a longer line is read and dropped, so it still reads as too long.
bool readScriptLine(std::istream& in, std::string& line);

// Why `line` is not parsed ("a line may hold at most 1048576 bytes (1 MiB)", "a line may nest
// arrays and objects at most 64 deep"), or empty when it is within both bounds.
std::string lineBeyondLimits(std::string_view line);

}  // namespace app

// Text made safe for a line of output: control characters and backslashes escaped as in JSON, so
// a value that holds a newline or a tab stays on its own line and can be read back unambiguously.
#pragma once

#include <string>
#include <string_view>

namespace app {

// "\n" -> "\\n", "\t" -> "\\t", "\\" -> "\\\\", other bytes below 0x20 -> "\\u00XX"; the rest,
// UTF-8 included, as it is.
std::string escapeControlCharacters(std::string_view text);

}  // namespace app

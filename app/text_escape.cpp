#include "app/text_escape.h"

#include "platform/storage/json.h"

namespace app {

std::string escapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!ck::appendEscapedControl(out, static_cast<unsigned char>(c))) out += c;
    return out;
}

}  // namespace app

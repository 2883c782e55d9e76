// JSON text read for a document a person writes by hand: a key given twice is refused naming it
// (the library's reader would keep the last one silently), and a text that is not JSON is named
// by the line and column where it stops being JSON, a number JSON cannot hold (NaN, Infinity,
// 1e999, +2) by its own text.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace app {

// Why `text` was refused: one line, its control characters not yet escaped.
struct StrictJsonError {
    std::string message;
};

// The document `text` holds. Throws StrictJsonError ("walker.hp: given twice", "line 3, column
// 12: NaN is not a number JSON can hold", "not a JSON document: line 1, column 11: ...").
nlohmann::json parseStrictJson(std::string_view text);

}  // namespace app

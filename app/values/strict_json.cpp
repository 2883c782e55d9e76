// The strict reader builds the document itself from the library's parse events, so it sees every
// key as it comes (a duplicate included) and every error with its place in the text.
#include "app/values/strict_json.h"

#include <cctype>
#include <vector>

namespace app {

namespace {

using nlohmann::json;

// 1-based line and column of the byte at `offset` (0-based) of `text`.
std::string place(std::string_view text, std::size_t offset) {
    if (offset > text.size()) offset = text.size();
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

bool numberLike(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The start of the word of number-like characters around offset `at` (the character the reader
// stopped at, or the one just past a number it read whole).
std::size_t wordStart(std::string_view text, std::size_t at) {
    if (text.empty()) return 0;
    std::size_t i = at < text.size() ? at : text.size() - 1;
    if (!numberLike(text[i]) && i > 0 && numberLike(text[i - 1])) --i;
    if (!numberLike(text[i])) return at;
    while (i > 0 && numberLike(text[i - 1])) --i;
    return i;
}

// The word of number-like characters that starts at `start`, at most 40 of them.
std::string wordAt(std::string_view text, std::size_t start) {
    std::size_t end = start;
    while (end < text.size() && end - start < 40 && numberLike(text[end])) ++end;
    return std::string(text.substr(start, end - start));
}

bool looksLikeANumber(const std::string& word) {
    if (word.empty()) return false;
    const char c = word[0];
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.')
        return true;
    std::string lower;
    for (char ch : word) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return lower.starts_with("nan") || lower.starts_with("inf");
}

// The library's reason without its own prefix ("[json.exception.parse_error.101] parse error at
// line 1, column 11: ").
std::string reasonOf(const nlohmann::detail::exception& e) {
    std::string what = e.what();
    if (auto at = what.find("column "); at != std::string::npos)
        if (auto colon = what.find(": ", at); colon != std::string::npos)
            return what.substr(colon + 2);
    if (auto bracket = what.find("] "); bracket != std::string::npos)
        return what.substr(bracket + 2);
    return what;
}

class StrictBuilder {
public:
    explicit StrictBuilder(std::string_view text) : text_(text) {}

    bool null() { return put(json(nullptr)); }
    bool boolean(bool v) { return put(json(v)); }
    bool number_integer(json::number_integer_t v) { return put(json(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return put(json(v)); }
    bool number_float(json::number_float_t v, const std::string&) { return put(json(v)); }
    bool string(std::string& v) { return put(json(std::move(v))); }
    bool binary(json::binary_t& v) { return put(json(std::move(v))); }
    bool start_object(std::size_t) { return open(json::object()); }
    bool end_object() { return close(); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_array() { return close(); }

    bool key(std::string& k) {
        Open& top = open_.back();
        if (top.value->contains(k)) {
            error_ = pathTo(k) + ": given twice";
            return false;
        }
        top.key = k;
        return true;
    }

    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& e) {
        // `position` counts the characters read, the one that failed included.
        const std::size_t at = position > 0 ? position - 1 : 0;
        const std::size_t start = wordStart(text_, at);
        const std::string word = wordAt(text_, start);
        if (e.id == 406 || (e.id == 101 && looksLikeANumber(word)))
            error_ = place(text_, start) + ": " + (word.empty() ? token : word) +
                     " is not a number JSON can hold";
        else
            error_ = "not a JSON document: " + place(text_, at) + ": " + reasonOf(e);
        return false;
    }

    json take() { return std::move(root_); }
    const std::string& error() const { return error_; }

private:
    struct Open {
        json* value;
        std::string name;  // its place in the document, "walker" or "castle.position"
        std::string key;   // of the member being read, in an object
    };

    std::string pathTo(const std::string& k) const {
        const std::string& outer = open_.back().name;
        return outer.empty() ? k : outer + "." + k;
    }

    // Where the next value goes, and the name it has there.
    std::pair<json*, std::string> slot() {
        if (open_.empty()) return {&root_, ""};
        Open& top = open_.back();
        if (top.value->is_object()) return {&(*top.value)[top.key], pathTo(top.key)};
        const std::size_t index = top.value->size();
        top.value->push_back(json());
        return {&top.value->back(), top.name + "[" + std::to_string(index) + "]"};
    }

    bool put(json v) {
        *slot().first = std::move(v);
        return true;
    }
    bool open(json v) {
        auto [where, name] = slot();
        *where = std::move(v);
        open_.push_back({where, std::move(name), {}});
        return true;
    }
    bool close() {
        open_.pop_back();
        return true;
    }

    std::string_view text_;
    json root_;
    std::vector<Open> open_;
    std::string error_;
};

}  // namespace

json parseStrictJson(std::string_view text) {
    StrictBuilder builder(text);
    const bool ok = json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok)
        throw StrictJsonError{builder.error().empty() ? "not a JSON document" : builder.error()};
    return builder.take();
}

}  // namespace app

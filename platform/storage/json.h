// JSON for plain records: an ordered, compact writer and a typed reader.
//
// Saved records are small flat objects of integers, floats and strings. The writer puts members in
// the order they are given and prints floats in the shortest form that reads back as the same
// 32-bit float (0.2f is written "0.2"). The reader parses any JSON text and answers typed
// questions about the members of a top-level object, telling a missing member from one of the
// wrong type, so records can keep their defaults for the first and reject the second.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ck {

// Appends a backslash or a control character (below 0x20) escaped as in a JSON string ("\\n",
// "\\u001f"...) and returns true; appends nothing and returns false for any other byte.
bool appendEscapedControl(std::string& out, unsigned char c);

class JsonWriter {
public:
    JsonWriter& member(std::string_view name, std::int32_t value);
    // Not-a-number and infinities have no JSON form; they are written as 0. Callers that care
    // must not pass them.
    JsonWriter& member(std::string_view name, float value);
    // Text is written as UTF-8; control characters are escaped and bytes that are not valid UTF-8
    // become U+FFFD, so the output is always valid JSON.
    JsonWriter& member(std::string_view name, std::string_view value);
    JsonWriter& member(std::string_view name, const std::string& value) {
        return member(name, std::string_view(value));
    }
    JsonWriter& member(std::string_view name, const char* value) {
        return member(name, std::string_view(value));
    }
    // Any other type (double, bool, int64...) is refused at compile time rather than converted.
    template <class T>
    JsonWriter& member(std::string_view name, T value) = delete;

    // The object with the members so far, without spaces or line breaks.
    std::string text() const { return "{" + body_ + "}"; }

private:
    void name(std::string_view name);
    std::string body_;
};

class JsonReader {
public:
    explicit JsonReader(std::string_view text);
    ~JsonReader();
    JsonReader(JsonReader&&) noexcept;
    JsonReader& operator=(JsonReader&&) noexcept;

    // True when the text is valid JSON whose top level is an object.
    bool ok() const;
    bool has(std::string_view name) const;

    // nullopt when the member is missing or of another type. Integers must be JSON numbers with an
    // integral value inside the 32-bit range; 10, 10.0 and 1e1 all read as 10, but 10.5 or
    // 2147483648 do not read. Floats accept every JSON number form; a magnitude beyond the 32-bit
    // float range does not read. Strings must be JSON strings (a number is not a string).
    std::optional<std::int32_t> getInt(std::string_view name) const;
    std::optional<float> getFloat(std::string_view name) const;
    std::optional<std::string> getString(std::string_view name) const;

    // Record helpers: a missing member leaves `out` as it is and returns true; a member that does
    // not read as the type returns false and leaves `out` as it is.
    bool read(std::string_view name, std::int32_t& out) const;
    bool read(std::string_view name, float& out) const;
    bool read(std::string_view name, std::string& out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ck

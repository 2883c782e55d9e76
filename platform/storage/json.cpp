// JSON writer (our own, for exact member order and float form) and reader (nlohmann underneath).

#include "platform/storage/json.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>

namespace ck {

namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
std::size_t utf8Length(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    // The bounds test makes a sequence cut off by the end of the text count as invalid. The later
    // byte(1) reads rely on it having passed.
    const auto continuation = [&](std::size_t i) {
        return i < s.size() && (byte(i) & 0xC0) == 0x80;
    };
    // Needs a non-empty view; appendString's loop condition ensures that.
    const unsigned char b0 = byte(0);
    if (b0 < 0x80) return 1;
    // Starts at 0xC2 because 0xC0 and 0xC1 could only begin overlong forms of ASCII.
    if (b0 >= 0xC2 && b0 <= 0xDF) return continuation(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
        if (!continuation(1) || !continuation(2)) return 0;
        if (b0 == 0xE0 && byte(1) < 0xA0) return 0;  // overlong
        if (b0 == 0xED && byte(1) > 0x9F) return 0;  // surrogate
        return 3;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
        if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (b0 == 0xF0 && byte(1) < 0x90) return 0;  // overlong
        if (b0 == 0xF4 && byte(1) > 0x8F) return 0;  // beyond U+10FFFF
        return 4;
    }
    // Stray continuation bytes and lead bytes that UTF-8 does not use end here.
    return 0;
}

// Consumes one character per turn. A broken sequence is replaced byte by byte: E2 82 at the end of
// the text becomes two U+FFFD, since neither byte starts a valid sequence.
void appendString(std::string& out, std::string_view s) {
    out += '"';
    while (!s.empty()) {
        const unsigned char c = static_cast<unsigned char>(s[0]);
        std::size_t n = 1;
        if (c == '"') {
            out += "\\\"";
        } else if (!appendEscapedControl(out, c)) {
            if ((n = utf8Length(s)) != 0) {
                out.append(s.data(), n);
            } else {
                out += "\xEF\xBF\xBD";  // U+FFFD for a byte that starts no valid sequence
                n = 1;
            }
        }
        s.remove_prefix(n);
    }
    out += '"';
}

// Magnitudes up to here round to the largest float; beyond it a conversion would leave the range.
constexpr double kFloatRoundingLimit =
    static_cast<double>(std::numeric_limits<float>::max()) + 0x1p103;

}  // namespace

// Returns false with `out` untouched when the byte needs no escape here, leaving the caller to
// write it. That includes the double quote, which appendString handles first.
bool appendEscapedControl(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789abcdef";
    switch (c) {
        case '\\':
            out += "\\\\";
            return true;
        case '\b':
            out += "\\b";
            return true;
        case '\f':
            out += "\\f";
            return true;
        case '\n':
            out += "\\n";
            return true;
        case '\r':
            out += "\\r";
            return true;
        case '\t':
            out += "\\t";
            return true;
        default:
            if (c >= 0x20) return false;
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
            return true;
    }
}

// A non-empty body_ means a member came before, so this must run before the value is appended.
// Names are not compared, so writing one twice puts it in the text twice.
void JsonWriter::name(std::string_view name) {
    if (!body_.empty()) body_ += ',';
    appendString(body_, name);
    body_ += ':';
}

JsonWriter& JsonWriter::member(std::string_view name, std::int32_t value) {
    // The parameter hides the method of the same name, hence this->.
    this->name(name);
    body_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::member(std::string_view name, float value) {
    this->name(name);
    // JSON has no NaN or infinity, so these are stored as 0 and read back as 0.
    if (!std::isfinite(value)) {
        body_ += '0';
        return *this;
    }
    if (value == 0.0f && std::signbit(value)) {
        body_ += "-0.0";  // "-0" would read back as the integer 0 and lose the sign
        return *this;
    }
    // The float overload of to_chars gives the shortest text that reads back as this float.
    char buf[32];
    // to_chars writes no terminator; result.ptr marks the end of the text.
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    body_.append(buf, result.ptr);
    return *this;
}

JsonWriter& JsonWriter::member(std::string_view name, std::string_view value) {
    this->name(name);
    appendString(body_, value);
    return *this;
}

struct JsonReader::Impl {
    nlohmann::json root;
    bool ok = false;

    // The pointer leads into root and lives only as long as it. A member whose value is JSON null
    // is still found, so has() reports it as present.
    const nlohmann::json* find(std::string_view name) const {
        if (!ok) return nullptr;
        const auto it = root.find(std::string(name));
        return it == root.end() ? nullptr : &*it;
    }
};

JsonReader::JsonReader(std::string_view text) : impl_(std::make_unique<Impl>()) {
    try {
        impl_->root = nlohmann::json::parse(text.begin(), text.end(), nullptr,
                                            /*allow_exceptions=*/false);
        // Text such as [1] parses but is not an object, so the reader is not ok and every lookup
        // finds nothing.
        impl_->ok = !impl_->root.is_discarded() && impl_->root.is_object();
    } catch (const std::exception&) {
        impl_->ok = false;
    }
}

// Defaulted here, where Impl is complete, because destroying the owned Impl needs its full
// definition.
JsonReader::~JsonReader() = default;
JsonReader::JsonReader(JsonReader&&) noexcept = default;
JsonReader& JsonReader::operator=(JsonReader&&) noexcept = default;

bool JsonReader::ok() const {
    return impl_->ok;
}

bool JsonReader::has(std::string_view name) const {
    return impl_->find(name) != nullptr;
}

// Accepts any JSON number with a whole value in the 32-bit range: 3.0 gives 3, while 3.5, 1e10 and
// "3" give nothing.
std::optional<std::int32_t> JsonReader::getInt(std::string_view name) const {
    const nlohmann::json* v = impl_->find(name);
    if (!v) return std::nullopt;
    constexpr auto lo = std::numeric_limits<std::int32_t>::min();
    constexpr auto hi = std::numeric_limits<std::int32_t>::max();
    // Tested first because nlohmann's is_number_integer() is also true for unsigned values, and
    // large ones would not fit the int64_t used below.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(hi)) return std::nullopt;
        return static_cast<std::int32_t>(u);
    }
    if (v->is_number_integer()) {
        const auto i = v->get<std::int64_t>();
        if (i < lo || i > hi) return std::nullopt;
        return static_cast<std::int32_t>(i);
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // The range test comes first so that the conversion below is always defined.
        if (!(d >= lo && d <= hi) || d != std::trunc(d)) return std::nullopt;
        return static_cast<std::int32_t>(d);
    }
    return std::nullopt;
}

// Integers are accepted too and rounded to the nearest float, so 16777217 reads as 16777216.
std::optional<float> JsonReader::getFloat(std::string_view name) const {
    const nlohmann::json* v = impl_->find(name);
    if (!v) return std::nullopt;
    if (v->is_number_unsigned()) return static_cast<float>(v->get<std::uint64_t>());
    if (v->is_number_integer()) return static_cast<float>(v->get<std::int64_t>());
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (!(std::fabs(d) < kFloatRoundingLimit)) return std::nullopt;
        constexpr double fmax = std::numeric_limits<float>::max();
        // The shortest text of the largest float, 3.4028235e38, parses to a double slightly above
        // it. The limit lets it through and the clamp brings it back to the largest float, which
        // keeps the conversion in range.
        return static_cast<float>(std::fmax(-fmax, std::fmin(d, fmax)));
    }
    return std::nullopt;
}

std::optional<std::string> JsonReader::getString(std::string_view name) const {
    const nlohmann::json* v = impl_->find(name);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

// A missing member counts as success and leaves `out` at the caller's default. A present one of
// the wrong type or range returns false, also without touching `out`.
bool JsonReader::read(std::string_view name, std::int32_t& out) const {
    if (!has(name)) return true;
    const auto value = getInt(name);
    if (value) out = *value;
    return value.has_value();
}

bool JsonReader::read(std::string_view name, float& out) const {
    if (!has(name)) return true;
    const auto value = getFloat(name);
    if (value) out = *value;
    return value.has_value();
}

bool JsonReader::read(std::string_view name, std::string& out) const {
    if (!has(name)) return true;
    // Not const, so that the text can be moved into `out` instead of copied.
    auto value = getString(name);
    if (value) out = std::move(*value);
    return value.has_value();
}

}  // namespace ck

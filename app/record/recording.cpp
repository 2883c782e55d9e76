/*
 * Supports checking a replay against its recording: a check for each recorded line, the first
 * place where two JSON values part, and the session options of a started game. The check and the
 * comparison of plain values both rest on compactText, so a change in how it writes a value
 * changes the checks and what counts as equal. The functions keep no state between calls.
 */
#include "app/record/recording.h"

#include <cstdio>

using nlohmann::json;

namespace app {

namespace {

// FNV-1a, 64 bits: a few lines of code, and any one-character slip changes the result.
std::uint64_t fnv1a(std::string_view text, std::uint64_t h = 14695981039346656037ull) {
    // Read as unsigned char, so a byte above 127 is not sign-extended into the high bits of the
    // hash.
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string shortText(const json& v) {
    std::string t = compactText(v);
    constexpr std::size_t kMax = 60;
    if (t.size() > kMax) t = t.substr(0, kMax) + "...";
    return t;
}

// Escapes a key as JSON Pointer does, so a slash inside it is not taken for a level: "a/b" becomes
// "a~1b".
std::string escapePointer(const std::string& key) {
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Goes down both values together and returns at the first difference, empty when there is none. In
// objects the recorded members come first, then those found only in the replay.
std::string difference(const json& a, const json& b, const std::string& at) {
    if (a.is_object() && b.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            const std::string path = at + "/" + escapePointer(it.key());
            auto other = b.find(it.key());
            if (other == b.end())
                return "at " + path + ": recorded " + shortText(*it) + ", replayed nothing";
            if (std::string d = difference(*it, *other, path); !d.empty()) return d;
        }
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key()))
                return "at " + at + "/" + escapePointer(it.key()) +
                       ": recorded nothing, replayed " + shortText(*it);
        return {};
    }
    if (a.is_array() && b.is_array()) {
        // The shared entries are compared before the lengths: [1,2,3] against [1,5] reports "/1",
        // not the missing third entry.
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i)
            if (std::string d = difference(a[i], b[i], at + "/" + std::to_string(i)); !d.empty())
                return d;
        if (a.size() != b.size())
            return "at " + (at.empty() ? std::string("/") : at) + ": recorded " +
                   std::to_string(a.size()) + " entries, replayed " + std::to_string(b.size());
        return {};
    }
    // Plain values and values of different kinds end here. The written text decides, so 1 and 1.0
    // differ.
    if (compactText(a) == compactText(b)) return {};
    return "at " + (at.empty() ? std::string("/") : at) + ": recorded " + shortText(a) +
           ", replayed " + shortText(b);
}

}  // namespace

std::string compactText(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string lineCheck(long lineNumber, const json& command) {
    const std::string number = std::to_string(lineNumber) + ":";
    const std::uint64_t h = fnv1a(compactText(command), fnv1a(number));
    // Sixteen digits, padded with leading zeros, and the terminator.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

std::string firstDifference(const json& recorded, const json& replayed) {
    return difference(recorded, replayed, "");
}

SessionOptions startedSessionOptions(const SessionStart& start, const SessionOptions& base,
                                     const std::optional<std::string>& adKey) {
    SessionOptions s;
    s.seed = start.seed;
    s.screen = start.screen;
    s.inMemory = true;
    s.records = start.records;
    s.mixer = base.mixer;
    s.echoLog = base.echoLog;
    s.jobThreads = base.jobThreads;
    s.window = start.window;
    s.values = start.values;
    s.gentle = start.gentle;
    if (start.ads) {
        // Without recorded ads the run's own key is ignored.
        s.adKey = adKey;
        if (!s.adKey)
            throw UsageError{
                "the recorded game had ads on; give --ad-key, --ad-key-file or CHROMAKEEP_AD_KEY "
                "to replay it"};
    }
    return s;
}

}  // namespace app

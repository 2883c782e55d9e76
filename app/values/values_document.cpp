// The values document written and read through the one value table, so printing, reading and
// checking never disagree about a value's name, type or range.
#include "app/values/values_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>

#include "app/options.h"
#include "app/text_escape.h"
#include "app/values/strict_json.h"
#include "game/core/update_structor.h"
#include "game/scene/scene_value_table.h"

namespace app {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// The shortest decimal that reads back as the same float, as a JSON number: 0.08f is 0.08, not
// the 0.07999999821186066 its double would print.
double shortest(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    double d = v;
    if (ec == std::errc{}) std::from_chars(buf, end, d);
    return d;
}

// A bound as a person writes it: 1000000, not 1e+06 (the bounds that large are whole numbers).
std::string shown(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc{}) return "?";
    std::string text(buf, end);
    if (text.find('e') != std::string::npos) {
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(v));
        text = buf;
    }
    return text;
}

std::string key(const SceneValueInfo& info) {
    return std::string(info.group) + "." + std::string(info.name);
}

std::string rangeText(const SceneValueInfo& info, bool whole) {
    return std::string(whole ? "a whole number" : "a number") + " from " + shown(info.min) +
           " to " + shown(info.max);
}

std::string typeName(const json& v) {
    if (v.is_string()) return "a string";
    if (v.is_boolean()) return "true or false";
    if (v.is_null()) return "null";
    if (v.is_array()) return "a list";
    if (v.is_object()) return "an object";
    return "a number";
}

// The value as the game holds it, when it is a number the game can hold: compared with the bounds
// in the value's own precision, so that a documented end (0.1, whose double lies just below the
// float 0.1f) is accepted as the float it becomes.
float readFloat(const SceneValueInfo& info, const json& v, const std::string& name) {
    if (!v.is_number())
        throw ValuesError{name + ": must be " + rangeText(info, false) + ", not " + typeName(v)};
    const double d = v.get<double>();
    // A double beyond float's range has no float to become (converting it is undefined).
    const bool fits = std::isfinite(d) && std::fabs(d) <= std::numeric_limits<float>::max();
    const float f = fits ? static_cast<float>(d) : 0.0f;
    if (!fits || !(f >= info.min && f <= info.max))
        throw ValuesError{name + ": must be " + rangeText(info, false) + ", not " + v.dump()};
    return f;
}

void read(const SceneValueInfo& info, const json& v, float& out) {
    out = readFloat(info, v, key(info));
}

void read(const SceneValueInfo& info, const json& v, int& out) {
    const std::string name = key(info);
    const float d = readFloat(info, v, name);
    if (d != std::floor(d) || v.get<double>() != std::floor(v.get<double>()))
        throw ValuesError{name + ": must be " + rangeText(info, true) + ", not " + v.dump()};
    out = static_cast<int>(d);
}

void read(const SceneValueInfo& info, const json& v, ck::Vec3& out) {
    const std::string name = key(info);
    if (!v.is_array() || v.size() != 3)
        throw ValuesError{name + ": must be a point [x, y, z], not " +
                          (v.is_array() ? "a list of " + std::to_string(v.size()) : typeName(v))};
    float* parts[] = {&out.x, &out.y, &out.z};
    for (std::size_t i = 0; i < 3; ++i)
        *parts[i] = readFloat(info, v[i], name + "[" + std::to_string(i) + "]");
}

ordered_json written(float v) {
    return shortest(v);
}
ordered_json written(int v) {
    return v;
}
ordered_json written(const ck::Vec3& v) {
    return ordered_json::array({shortest(v.x), shortest(v.y), shortest(v.z)});
}

bool isReason(const std::string& member) {
    return member.starts_with("//");
}

// The values whose meaning needs another value: each pair's ends in order.
void checkTogether(const SceneValues& values) {
    const RuleValues& r = values.rules;
    auto ordered = [](const char* low, float lo, const char* high, float hi) {
        if (lo > hi)
            throw ValuesError{std::string(low) + ": must not be above " + high + " (" + shown(lo) +
                              " > " + shown(hi) + ")"};
    };
    ordered("generator.minGenRate", r.generator.minGenRate, "generator.maxGenRate",
            r.generator.maxGenRate);
    // The level start holds the interval to the two ends, so a start beyond them is not played.
    ordered("generator.minGenRate", r.generator.minGenRate, "generator.enemyGenRate",
            values.generator.enemyGenRate);
    ordered("generator.enemyGenRate", values.generator.enemyGenRate, "generator.maxGenRate",
            r.generator.maxGenRate);
    ordered("generator.minGroup", static_cast<float>(r.generator.minGroup), "generator.maxGroup",
            static_cast<float>(r.generator.maxGroup));
    ordered("level.minSeconds", static_cast<float>(r.level.minSeconds), "level.maxSeconds",
            static_cast<float>(r.level.maxSeconds));
    ordered("unlock.winGainMin", r.unlock.winGainMin, "unlock.winGainMax", r.unlock.winGainMax);
    ordered("unlock.loseGainMin", r.unlock.loseGainMin, "unlock.loseGainMax", r.unlock.loseGainMax);
}

}  // namespace

ordered_json valuesDocument(const SceneValues& values, bool reasons) {
    SceneValues v = values;
    ordered_json doc = ordered_json::object();
    visitSceneValues(v, [&](const SceneValueInfo& info, auto& value) {
        ordered_json& group = doc[std::string(info.group)];
        if (reasons)
            group["// " + std::string(info.name)] =
                std::string(info.reason) + " (" + shown(info.min) + " to " + shown(info.max) + ")";
        group[std::string(info.name)] = written(value);
    });
    return doc;
}

SceneValues readValues(const json& document) {
    if (!document.is_object()) throw ValuesError{"the values must be an object of groups"};
    SceneValues values;
    // Every value's reader by its group and name, so each member of the document is found or
    // named as unknown.
    std::map<std::string, std::map<std::string, bool>> known;
    visitSceneValues(values, [&](const SceneValueInfo& info, auto&) {
        known[std::string(info.group)][std::string(info.name)] = true;
    });
    for (auto g = document.begin(); g != document.end(); ++g) {
        if (isReason(g.key())) continue;
        auto group = known.find(g.key());
        if (group == known.end()) throw ValuesError{g.key() + ": no such group of values"};
        if (!g->is_object())
            throw ValuesError{g.key() + ": must be an object of values, not " + typeName(*g)};
        for (auto m = g->begin(); m != g->end(); ++m)
            if (!isReason(m.key()) && !group->second.contains(m.key()))
                throw ValuesError{g.key() + "." + m.key() + ": no such value"};
    }
    visitSceneValues(values, [&](const SceneValueInfo& info, auto& value) {
        auto g = document.find(std::string(info.group));
        if (g == document.end()) return;
        auto m = g->find(std::string(info.name));
        if (m != g->end()) read(info, *m, value);
    });
    checkTogether(values);
    return values;
}

namespace {

// The most a values document may hold: the game's own prints in a few kilobytes, so a larger file
// is not one, and reading a device without an end (/dev/zero) must stop somewhere.
constexpr std::size_t kMostValuesBytes = 1 << 20;

// What `st` is, for a file that is not a regular one.
const char* kindOf(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a directory";
    if (S_ISFIFO(st.st_mode)) return "a pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
    if (S_ISSOCK(st.st_mode)) return "a socket";
    return "not a regular file";
}

// The whole of `file`, read only when it is a regular file of at most kMostValuesBytes. Opened
// without waiting, so a pipe with no writer is refused at once instead of hanging the command.
std::string readValuesText(const std::filesystem::path& file, const std::string& shownName) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw UsageError{"cannot read values file " + shownName + ": " + std::strerror(errno)};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        throw UsageError{"cannot read values file " + shownName + ": " + std::strerror(errno)};
    if (!S_ISREG(st.st_mode))
        throw UsageError{"cannot read values file " + shownName + ": it is " +
                         std::string(kindOf(st)) + ", not a regular file"};
    const std::string tooLarge = "cannot read values file " + shownName +
                                 ": it is larger than a values document may be (1 MiB)";
    if (st.st_size > static_cast<off_t>(kMostValuesBytes)) throw UsageError{tooLarge};
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            throw UsageError{"cannot read values file " + shownName + ": " + std::strerror(errno)};
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        // A file that grows while it is read is held to the same bound.
        if (text.size() > kMostValuesBytes) throw UsageError{tooLarge};
    }
    return text;
}

}  // namespace

SceneValues loadValuesFile(const std::filesystem::path& file) {
    // A name or key holding a newline or ESC is printed escaped, so the message stays one line
    // and cannot move the terminal.
    const std::string shownName = escapeControlCharacters(file.string());
    const std::string text = readValuesText(file, shownName);
    try {
        return readValues(parseStrictJson(text));
    } catch (const StrictJsonError& e) {
        throw UsageError{shownName + ": " + escapeControlCharacters(e.message)};
    } catch (const ValuesError& e) {
        throw UsageError{shownName + ": " + escapeControlCharacters(e.message)};
    }
}

namespace {

// Whether a visited value is one of the rules' numbers (it lies inside `values.rules`).
template <class T>
bool isRule(const SceneValues& values, const T& value) {
    const auto* at = reinterpret_cast<const unsigned char*>(&value);
    const auto* begin = reinterpret_cast<const unsigned char*>(&values.rules);
    return at >= begin && at < begin + sizeof values.rules;
}

}  // namespace

ordered_json rulesDocument(const RuleValues& rules) {
    SceneValues v;
    v.rules = rules;
    ordered_json doc = ordered_json::object();
    visitSceneValues(v, [&](const SceneValueInfo& info, auto& value) {
        if (isRule(v, value)) doc[std::string(info.group)][std::string(info.name)] = written(value);
    });
    return doc;
}

RuleValues readRules(const json& document) {
    const SceneValues values = readValues(document);
    // Only the rules may be named: a design chosen at a level start cannot change the scene.
    SceneValues v;
    std::map<std::string, bool> rule;
    visitSceneValues(
        v, [&](const SceneValueInfo& info, auto& value) { rule[key(info)] = isRule(v, value); });
    for (auto g = document.begin(); g != document.end(); ++g) {
        if (isReason(g.key())) continue;
        for (auto m = g->begin(); m != g->end(); ++m) {
            const std::string name = g.key() + "." + m.key();
            if (!isReason(m.key()) && !rule[name])
                throw ValuesError{name + ": a design of rules names only the rules' values"};
        }
    }
    return values.rules;
}

bool defaultValues(const SceneValues& values) {
    return valuesDocument(values, false) == valuesDocument(SceneValues{}, false);
}

}  // namespace app

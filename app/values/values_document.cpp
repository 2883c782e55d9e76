// The values document written and read through the one value table, so printing, reading and
// checking never disagree about a value's name, type or range.
#include "app/values/values_document.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>

#include "app/options.h"
#include "game/flow/update_structor.h"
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

float readFloat(const SceneValueInfo& info, const json& v, const std::string& name) {
    if (!v.is_number())
        throw ValuesError{name + ": must be " + rangeText(info, false) + ", not " + typeName(v)};
    const double d = v.get<double>();
    if (!(d >= info.min && d <= info.max))
        throw ValuesError{name + ": must be " + rangeText(info, false) + ", not " + v.dump()};
    return static_cast<float>(d);
}

void read(const SceneValueInfo& info, const json& v, float& out) {
    out = readFloat(info, v, key(info));
}

void read(const SceneValueInfo& info, const json& v, int& out) {
    const std::string name = key(info);
    const double d = readFloat(info, v, name);
    if (d != std::floor(d))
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

// The values whose meaning needs another value: each pair's ends in order, and every track able to
// reach its top level.
void checkTogether(const RuleValues& r) {
    auto ordered = [](const char* low, float lo, const char* high, float hi) {
        if (lo > hi)
            throw ValuesError{std::string(low) + ": must not be above " + high + " (" +
                              shown(lo) + " > " + shown(hi) + ")"};
    };
    ordered("generator.minGenRate", r.generator.minGenRate, "generator.maxGenRate",
            r.generator.maxGenRate);
    ordered("generator.minGroup", static_cast<float>(r.generator.minGroup), "generator.maxGroup",
            static_cast<float>(r.generator.maxGroup));
    ordered("level.minSeconds", static_cast<float>(r.level.minSeconds), "level.maxSeconds",
            static_cast<float>(r.level.maxSeconds));
    ordered("unlock.winGainMin", r.unlock.winGainMin, "unlock.winGainMax", r.unlock.winGainMax);
    ordered("unlock.loseGainMin", r.unlock.loseGainMin, "unlock.loseGainMax",
            r.unlock.loseGainMax);
    const char* const groups[] = {"fireRateTrack", "castleTrack", "rageTrack"};
    for (int id = 0; id < kTrackCount; ++id) {
        const rule_values::TrackValues& t = r.tracks[static_cast<std::size_t>(id)];
        if (!trackEffectFits(id, t.step, t.maxLevel))
            throw ValuesError{std::string(groups[id]) + ".step: " + shown(t.step) + " x " +
                              std::to_string(t.maxLevel) +
                              " levels takes the effect out of range (a fire interval must keep "
                              "a thousandth of its base, hit points and rage at most a million "
                              "times theirs)"};
    }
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
    checkTogether(values.rules);
    return values;
}

SceneValues loadValuesFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) throw UsageError{"cannot read values file " + file.string()};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw UsageError{file.string() + ": not a JSON document"};
    try {
        return readValues(doc);
    } catch (const ValuesError& e) {
        throw UsageError{file.string() + ": " + e.message};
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
    visitSceneValues(v, [&](const SceneValueInfo& info, auto& value) {
        rule[key(info)] = isRule(v, value);
    });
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

// JSON for plain records: writer output form, and the reader's typed, range-checked getters.

#include "platform/storage/json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <limits>

namespace ck {
namespace {

// Pins down the JSON text that JsonWriter produces and what JsonReader accepts back. Writer tests
// chain member() calls and compare text(), with nlohmann::json as an independent parser where
// escaping matters. The table-driven reader tests wrap one value in an object and check ok()
// before the getter, so an empty result means that the value was refused and not the whole text.
// The getters answer with an optional, while read() fills a variable and returns a bool.
TEST(JsonWriterTest, MembersInOrderAndCompact) {
    JsonWriter w;
    w.member("Coin", 10).member("UnlockTurn", "T").member("unlockAmount", 0.0f).member("A", -7);
    EXPECT_EQ(w.text(), R"({"Coin":10,"UnlockTurn":"T","unlockAmount":0,"A":-7})");
    EXPECT_EQ(JsonWriter().text(), "{}");
}

TEST(JsonWriterTest, IntegerExtremes) {
    JsonWriter w;
    w.member("lo", std::numeric_limits<std::int32_t>::min())
        .member("hi", std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(w.text(), R"({"lo":-2147483648,"hi":2147483647})");
}

struct FloatCase {
    float value;
    const char* text;
};

TEST(JsonWriterTest, FloatsInShortestRoundTripForm) {
    // 1.0f / 3.0f shows the rule: 0.33333334 is the shortest text that still rounds back to that
    // float. Whole values drop their fraction, except negative zero, written "-0.0" with its sign
    // kept.
    const FloatCase cases[] = {
        {0.2f, "0.2"},
        {0.05f, "0.05"},
        {0.0f, "0"},
        {-0.0f, "-0.0"},
        {1.0f, "1"},
        {1.0f / 3.0f, "0.33333334"},
        {1e-10f, "1e-10"},
        {3.4028235e38f, "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
    };
    for (const auto& c : cases) {
        JsonWriter w;
        w.member("f", c.value);
        EXPECT_EQ(w.text(), std::string(R"({"f":)") + c.text + "}") << c.text;
        // And it reads back as the very same float.
        const auto back = JsonReader(w.text()).getFloat("f");
        ASSERT_TRUE(back.has_value()) << c.text;
        // Compared by bytes because == holds -0.0 and 0.0 equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&*back, &c.value, sizeof(float)), 0) << c.text;
    }
}

TEST(JsonWriterTest, NonFiniteFloatsAreWrittenAsZero) {
    JsonWriter w;
    // JSON has no spelling for infinity or NaN, so writing them as they are would make the whole
    // text unparsable.
    w.member("inf", std::numeric_limits<float>::infinity())
        .member("nan", std::numeric_limits<float>::quiet_NaN())
        .member("ninf", -std::numeric_limits<float>::infinity());
    EXPECT_EQ(w.text(), R"({"inf":0,"nan":0,"ninf":0})");
}

TEST(JsonWriterTest, StringsAreEscapedAndAlwaysValid) {
    // The NUL is appended as a char, since one inside the literal would end the string there.
    const std::string tricky = std::string("quote\" back\\ nl\n tab\t bell\x07 nul") + '\0' +
                               " euro\xE2\x82\xAC clef\xF0\x9D\x84\x9E";
    // Four kinds of broken UTF-8: a byte that cannot occur (FF), an overlong form (C0 80), an
    // encoded surrogate (ED A0 80) and a sequence cut off at the end (E2 82).
    const std::string invalid = "bad\xFF\xC0\x80 surrogate\xED\xA0\x80 cut\xE2\x82";
    JsonWriter w;
    w.member("k\"ey", tricky).member("bad", invalid);
    const std::string text = w.text();

    EXPECT_NE(text.find(R"(\u0007)"), std::string::npos) << text;
    EXPECT_NE(text.find(R"(\u0000)"), std::string::npos) << text;
    // parse() throws on invalid text, so accept() ends the test with a readable failure first.
    ASSERT_TRUE(nlohmann::json::accept(text)) << text;
    const auto parsed = nlohmann::json::parse(text);
    EXPECT_EQ(parsed.at("k\"ey").get<std::string>(), tricky);
    // Each stray byte became one replacement character; the valid parts survived.
    const std::string replaced = parsed.at("bad").get<std::string>();
    // rfind with position 0 is a prefix check; EF BF BD is U+FFFD, the replacement character.
    EXPECT_EQ(replaced.rfind("bad\xEF\xBF\xBD", 0), 0u) << replaced;
    EXPECT_NE(replaced.find(" surrogate"), std::string::npos);
    EXPECT_NE(replaced.find(" cut"), std::string::npos);
}

TEST(JsonReaderTest, OnlyObjectsAreOk) {
    for (const char* text : {"", "not json", "[1,2]", "3", "\"s\"", "null", "{\"a\":1", "{} x"}) {
        const JsonReader r(text);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_FALSE(r.has("a")) << text;
        EXPECT_FALSE(r.getInt("a")) << text;
    }
    EXPECT_TRUE(JsonReader("{}").ok());
    EXPECT_TRUE(JsonReader(" {\"a\" : 1}\n").ok());
}

struct IntCase {
    const char* json;
    std::optional<std::int32_t> expected;
};

TEST(JsonReaderTest, IntegersMustBeIntegralAndInRange) {
    // The value counts, not the spelling: "10.0" and "1e1" are 10, while "2147483647.5" is refused
    // for its fraction although cutting that off would fit. 18446744073709551615 is 2^64 - 1,
    // which a plain cast to 32 bits would turn into -1.
    const IntCase cases[] = {
        {"10", 10},
        {"-3", -3},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"1e30", std::nullopt},
        {"10.0", 10},
        {"1e1", 10},
        {"-0.0", 0},
        {"10.5", std::nullopt},
        {"2147483647.5", std::nullopt},
        {"\"10\"", std::nullopt},
        {"true", std::nullopt},
        {"null", std::nullopt},
        {"[1]", std::nullopt},
    };
    for (const auto& c : cases) {
        const JsonReader r(std::string("{\"v\":") + c.json + "}");
        ASSERT_TRUE(r.ok()) << c.json;
        EXPECT_EQ(r.getInt("v"), c.expected) << c.json;
    }
}

struct FloatReadCase {
    const char* json;
    std::optional<float> expected;
};

TEST(JsonReaderTest, FloatsAcceptEveryNumberForm) {
    const float fmax = std::numeric_limits<float>::max();
    // 0.20000000298023224 is 0.2f written out as a double. 3.4028235e38 lies slightly above the
    // largest float, so a range check made before rounding would refuse it.
    const FloatReadCase cases[] = {
        {"0.2", 0.2f},
        {"0.20000000298023224", 0.2f},
        {"0.0", 0.0f},
        {"0", 0.0f},
        {"-5", -5.0f},
        {"2.5E+2", 250.0f},
        {"1e-3", 0.001f},
        {"18446744073709551615", 18446744073709551615.0f},
        {"3.4028235e38", fmax},  // rounds to the largest float
        {"1e39", std::nullopt},
        {"-1e39", std::nullopt},
        {"\"0.2\"", std::nullopt},
        {"false", std::nullopt},
    };
    for (const auto& c : cases) {
        const JsonReader r(std::string("{\"v\":") + c.json + "}");
        ASSERT_TRUE(r.ok()) << c.json;
        EXPECT_EQ(r.getFloat("v"), c.expected) << c.json;
    }
}

TEST(JsonReaderTest, StringsMustBeStrings) {
    const JsonReader r(R"({"s":"caf\u00e9 \"q\"","n":5,"e":""})");
    EXPECT_EQ(r.getString("s"), "caf\xC3\xA9 \"q\"");
    EXPECT_EQ(r.getString("e"), "");
    EXPECT_FALSE(r.getString("n"));
    EXPECT_FALSE(r.getString("missing"));
}

TEST(JsonReaderTest, ReadTellsMissingFromMismatched) {
    const JsonReader r(R"({"i":4,"f":1.5,"s":"x","bad":"y"})");
    // Each variable starts with a value that the JSON does not hold, so a changed or untouched
    // variable can be told apart.
    std::int32_t i = -1, missingInt = 77, badInt = 88;
    float f = -1, missingFloat = 0.5f;
    std::string s, missingString = "keep";
    EXPECT_TRUE(r.read("i", i));
    EXPECT_TRUE(r.read("f", f));
    EXPECT_TRUE(r.read("s", s));
    EXPECT_EQ(i, 4);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(s, "x");

    // A missing key is no error: read() returns true and the default stays.
    EXPECT_TRUE(r.read("nope", missingInt));
    EXPECT_TRUE(r.read("nope", missingFloat));
    EXPECT_TRUE(r.read("nope", missingString));
    EXPECT_EQ(missingInt, 77);
    EXPECT_EQ(missingFloat, 0.5f);
    EXPECT_EQ(missingString, "keep");

    // A value of the wrong type returns false and also leaves the variable as it was, so callers
    // keep their default either way.
    EXPECT_FALSE(r.read("bad", badInt));
    EXPECT_EQ(badInt, 88);
    EXPECT_FALSE(r.read("i", missingString));
    EXPECT_EQ(missingString, "keep");
}

}  // namespace
}  // namespace ck

// The log: capture with levels, taking lines, the bound, console echo, verbatim text.

#include "platform/device/log.h"

#include <gtest/gtest.h>

#include <string>

namespace ck {
namespace {

// Lines go into a log by level and are read back in three ways: lines() looks without removing,
// takeLines() empties the capture, and contains() searches what is still held. Capture and console
// echo are separate, so tests that do not look at stderr turn the echo off and still see their
// lines. The capture has an upper size, past which the oldest lines go first.
TEST(LogTest, CapturesLinesWithTheirLevelsAndTakeClearsThem) {
    Log log;
    log.setEcho(false);
    log.info("started");
    log.warning("coins low");
    log.error("store failed");

    const std::vector<LogLine> expected{{LogLevel::Info, "started"},
                                        {LogLevel::Warning, "coins low"},
                                        {LogLevel::Error, "store failed"}};
    EXPECT_EQ(log.lines(), expected);  // peeking keeps them
    EXPECT_EQ(log.takeLines(), expected);
    EXPECT_TRUE(log.takeLines().empty());
    EXPECT_FALSE(log.contains("started"));

    log.info("next");
    EXPECT_EQ(log.takeLines(), (std::vector<LogLine>{{LogLevel::Info, "next"}}));
}

TEST(LogTest, ContainsMatchesFragmentsAndLevels) {
    Log log;
    log.setEcho(false);
    log.warning("prefs store \"a\" moved aside");
    EXPECT_TRUE(log.contains("moved aside"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "moved"));
    // The text does occur, but in a warning, so asking for it at another level must fail.
    EXPECT_FALSE(log.contains(LogLevel::Error, "moved"));
    EXPECT_FALSE(log.contains("not written"));
}

TEST(LogTest, TextIsWrittenVerbatim) {
    Log log;
    log.setEcho(false);
    // Placeholders of two formatting styles and bytes outside ASCII would come out changed if the
    // text were ever used as a format string.
    const std::string text = "odd {} {0} %s %d \xE2\x82\xAC";
    log.info(text);
    const auto lines = log.takeLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, text);
}

TEST(LogTest, CaptureKeepsOnlyTheNewestLines) {
    Log log;
    log.setEcho(false);
    for (int i = 0; i < 5; ++i) log.info("line " + std::to_string(i));
    log.setCaptureLimit(3);  // lowering drops the oldest at once
    EXPECT_EQ(log.lines().size(), 3u);
    log.info("line 5");
    const auto lines = log.takeLines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "line 3");
    EXPECT_EQ(lines[2].text, "line 5");
}

TEST(LogTest, DefaultCaptureIsBounded) {
    Log log;
    log.setEcho(false);
    for (std::size_t i = 0; i < Log::kDefaultCaptureLimit + 10; ++i) log.info("x");
    EXPECT_EQ(log.takeLines().size(), Log::kDefaultCaptureLimit);
}

TEST(LogTest, EchoGoesToStderrUnlessSilencedOrBelowTheLevel) {
    Log log;
    // The capture of stderr has to begin before the first line is logged, and GetCapturedStderr
    // ends it.
    testing::internal::CaptureStderr();
    log.warning("shown on the console");
    log.setEcho(false);
    log.error("kept quiet");
    log.setEcho(true);
    // The echo is on again here, so the level alone keeps the next info line off the console.
    log.setEchoLevel(LogLevel::Warning);
    log.info("below the level");
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_NE(err.find("[warning] shown on the console"), std::string::npos) << err;
    EXPECT_EQ(err.find("kept quiet"), std::string::npos) << err;
    EXPECT_EQ(err.find("below the level"), std::string::npos) << err;
    // The capture sees everything regardless of the console settings.
    EXPECT_EQ(log.takeLines().size(), 3u);
}

TEST(LogTest, TwoLogsAreIndependent) {
    Log a, b;
    a.setEcho(false);
    b.setEcho(false);
    // Only one log is written to, so finding the line in the other would mean that they share
    // their capture.
    a.info("only in a");
    EXPECT_TRUE(a.contains("only in a"));
    EXPECT_FALSE(b.contains("only in a"));
}

TEST(LogTest, LevelNames) {
    EXPECT_EQ(logLevelName(LogLevel::Info), "info");
    EXPECT_EQ(logLevelName(LogLevel::Warning), "warning");
    EXPECT_EQ(logLevelName(LogLevel::Error), "error");
}

}  // namespace
}  // namespace ck

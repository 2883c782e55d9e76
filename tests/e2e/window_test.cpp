// chromakeep play in a window (needs a display; make test provides a virtual one): a scripted
// run that ends with a screenshot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"

namespace {

using e2e::haveDisplay;

TEST(Window, ScriptedRunEndsWithAScreenshot) {
    if (!haveDisplay()) GTEST_SKIP() << "no display (make test runs this under xvfb-run)";
    e2e::TempDir dir;
    const std::string script = (dir.path() / "start.jsonl").string();
    const std::string shot = (dir.path() / "shot.png").string();
    std::ofstream(script) << R"({"do":"tap","button":"Play"})"
                             "\n"
                          << R"({"do":"frames","n":30})"
                             "\n"
                          << R"({"do":"state"})"
                             "\n";
    e2e::RunResult r = e2e::run({"play", "--in-memory", "--screen", "360x640", "--script", script,
                                 "--frames", "5", "--screenshot", shot},
                                {},
                                // Silent sound; and in the sanitizer build, no leak report: the
                                // display's own libraries (D-Bus, the GL driver) keep allocations
                                // until exit on purpose. Every other run checks the game's leaks.
                                {{"SDL_AUDIODRIVER", std::string("dummy")},
                                 {"ASAN_OPTIONS", std::string("detect_leaks=0:abort_on_error=1")}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.outLines().size(), 3u) << r.out;
    nlohmann::json state = nlohmann::json::parse(r.outLines()[2]);
    EXPECT_TRUE(state["playTime"]);
    // The window's drawable size is the screen the game lays out for.
    EXPECT_EQ(state["screen"], nlohmann::json::array({360, 640}));
    std::ifstream png(shot, std::ios::binary);
    ASSERT_TRUE(png) << "no screenshot written";
    char signature[8] = {};
    png.read(signature, sizeof signature);
    EXPECT_EQ(std::string(signature, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

TEST(Window, ScreenshotOrScriptWithoutADisplayIsAnError) {
    e2e::TempDir dir;
    e2e::RunResult r = e2e::run({"play", "--screenshot", (dir.path() / "x.png").string()}, {},
                                {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.errLines().size(), 1u) << r.err;
    EXPECT_EQ(r.out, "");
}

}  // namespace

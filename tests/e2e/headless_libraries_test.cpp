// The commands that need no window run in a program that loads no window, drawing or sound
// library: what a running script session has mapped into its memory, read from /proc.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_chromakeep.h"

namespace {

// The files mapped into the process, one per line of its maps (anonymous mappings left out).
std::vector<std::string> mappedFiles(pid_t pid) {
    std::vector<std::string> files;
    for (const std::string& line : e2e::readLines("/proc/" + std::to_string(pid) + "/maps")) {
        const auto slash = line.find('/');
        if (slash != std::string::npos) files.push_back(line.substr(slash));
    }
    return files;
}

bool anyContains(const std::vector<std::string>& files, const std::string& part) {
    for (const std::string& f : files)
        if (f.find(part) != std::string::npos) return true;
    return false;
}

TEST(HeadlessLibraries, ARunningScriptSessionMapsNoWindowDrawingOrSoundLibrary) {
    e2e::TempDir dir;
    e2e::Conversation game({"script", "-", "--data-dir", dir.str()});
    // One reply: the game is built and has run a frame, every library it uses is loaded.
    ASSERT_EQ(game.ask(R"({"do":"frames","n":1})").value_or(""), R"({"ok":true})");
    const std::vector<std::string> files = mappedFiles(game.pid());
    // What it does map is there to be seen: the program and the libraries it needs.
    ASSERT_TRUE(anyContains(files, "/chromakeep")) << "the maps were not read";
    EXPECT_TRUE(anyContains(files, "libstdc++"));
    EXPECT_TRUE(anyContains(files, "libsqlite3"));
    for (const char* library : {"libSDL2", "libSDL2_mixer", "libepoxy", "libGL", "libEGL", "libGLX",
                                "libOpenGL", "libasound", "libpulse"})
        EXPECT_FALSE(anyContains(files, library)) << library;
    EXPECT_FALSE(anyContains(files, "chromakeep-window")) << "play alone hands over";
    EXPECT_EQ(game.finish(), 0);
}

}  // namespace

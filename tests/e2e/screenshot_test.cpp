// What `chromakeep play --screenshot` draws, read back from the PNG: the menu and a level in play
// (needs a display; make test provides a virtual one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <nlohmann/json.hpp>

#include "run_chromakeep.h"

namespace {

using e2e::haveDisplay;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    struct Pixel {
        int r, g, b;
    };
    Pixel at(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    // Share of the pixels in the box (fractions of the picture) for which `test` holds.
    template <class Test>
    double share(double x0, double y0, double x1, double y1, Test test) const {
        int n = 0, hits = 0;
        for (int y = static_cast<int>(y0 * height); y < static_cast<int>(y1 * height); ++y)
            for (int x = static_cast<int>(x0 * width); x < static_cast<int>(x1 * width); ++x, ++n)
                hits += test(at(x, y)) ? 1 : 0;
        return n ? static_cast<double>(hits) / n : 0;
    }
};

Picture load(const std::string& path) {
    Picture pic;
    int channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &pic.width, &pic.height, &channels, 3);
    if (!data) return pic;
    pic.rgb.assign(data, data + static_cast<std::size_t>(pic.width) * pic.height * 3);
    stbi_image_free(data);
    return pic;
}

// Runs the script in the window, returns the last state line and the screenshot.
std::pair<nlohmann::json, Picture> shoot(const e2e::TempDir& dir, const std::string& script,
                                         const std::string& seed = "1") {
    const std::string scriptFile = (dir.path() / "run.jsonl").string();
    const std::string shot = (dir.path() / "shot.png").string();
    std::ofstream(scriptFile) << script;
    e2e::RunResult r = e2e::run({"play", "--in-memory", "--seed", seed, "--screen", "360x640",
                                 "--script", scriptFile, "--frames", "3", "--screenshot", shot},
                                {},
                                {{"SDL_AUDIODRIVER", std::string("dummy")},
                                 {"ASAN_OPTIONS", std::string("detect_leaks=0:abort_on_error=1")}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto lines = r.outLines();
    nlohmann::json state = lines.empty() ? nlohmann::json() : nlohmann::json::parse(lines.back());
    return {state, load(shot)};
}

// The castle stands in the lower middle of the portrait view; the coin total at the top left.
constexpr double kCastle[4] = {0.35, 0.70, 0.65, 0.84};
// On the menu the upgrade buttons cover its top; its foot shows between them and Shop.
constexpr double kCastleFoot[4] = {0.30, 0.80, 0.70, 0.845};
constexpr double kCoinText[4] = {0.10, 0.015, 0.25, 0.055};

// The colour's channel leads the other two by `lead` (out of 255).
bool inColour(Picture::Pixel p, const std::string& colour, int lead = 40) {
    return colour == "Red" ? (p.r > p.g + lead && p.r > p.b + lead)
                           : (p.b > p.r + lead && p.b > p.g + lead);
}
bool bright(Picture::Pixel p) { return p.r > 200 && p.g > 200 && p.b > 200; }

void expectNotBlank(const Picture& pic) {
    std::set<int> colours;
    for (std::size_t i = 0; i + 2 < pic.rgb.size(); i += 3 * 97)
        colours.insert(pic.rgb[i] << 16 | pic.rgb[i + 1] << 8 | pic.rgb[i + 2]);
    EXPECT_GT(colours.size(), 20u) << "a picture of a few flat colours";
}

// The starting colour is a draw of the shared random source: seeds 1 and 2 give both colours.
class MenuScreenshot : public ::testing::TestWithParam<const char*> {};

TEST_P(MenuScreenshot, ShowsTheCastleInItsColourAndTheCoins) {
    if (!haveDisplay()) GTEST_SKIP() << "no display (make test runs this under xvfb-run)";
    e2e::TempDir dir;
    auto [state, pic] = shoot(dir, "{\"do\":\"state\"}\n", GetParam());
    ASSERT_EQ(pic.width, 360);
    ASSERT_EQ(pic.height, 640);
    expectNotBlank(pic);
    std::string colour = state["castle"]["colour"];
    // Under the menu's shade the castle is dim, but it keeps its hue.
    EXPECT_GT(pic.share(kCastleFoot[0], kCastleFoot[1], kCastleFoot[2], kCastleFoot[3],
                        [&](auto p) { return inColour(p, colour, 12); }),
              0.3)
        << colour;
    EXPECT_GT(pic.share(kCoinText[0], kCoinText[1], kCoinText[2], kCoinText[3], bright), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Seeds, MenuScreenshot, ::testing::Values("1", "2"));

TEST(Screenshot, LevelInPlayShowsTheCastleInTheAmmunitionColourAndTheCoins) {
    if (!haveDisplay()) GTEST_SKIP() << "no display (make test runs this under xvfb-run)";
    e2e::TempDir dir;
    // Play, then one release so the colour has flipped at least once.
    auto [state, pic] = shoot(dir,
                              "{\"do\":\"tap\",\"button\":\"Play\"}\n"
                              "{\"do\":\"frames\",\"n\":30}\n"
                              "{\"do\":\"press\",\"at\":[180,300]}\n"
                              "{\"do\":\"frames\",\"n\":5}\n"
                              "{\"do\":\"release\"}\n"
                              "{\"do\":\"frames\",\"n\":2}\n"
                              "{\"do\":\"state\"}\n");
    ASSERT_TRUE(state["playTime"]);
    std::string colour = state["ammo"];
    ASSERT_EQ(state["castle"]["colour"], colour);
    expectNotBlank(pic);
    EXPECT_GT(pic.share(kCastle[0], kCastle[1], kCastle[2], kCastle[3],
                        [&](auto p) { return inColour(p, colour, 15); }),
              0.5)
        << colour;
    std::string other = colour == "Red" ? "Blue" : "Red";
    EXPECT_LT(pic.share(kCastle[0], kCastle[1], kCastle[2], kCastle[3],
                        [&](auto p) { return inColour(p, other, 15); }),
              0.05);
    EXPECT_GT(pic.share(kCoinText[0], kCoinText[1], kCoinText[2], kCoinText[3], bright), 0.05);
}

}  // namespace

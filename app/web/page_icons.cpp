// The page's icons, painted at build time by the game's own picture code (ck::paint) and written as
// PNG files: the home-screen icons of the web app manifest (192 and 512 pixels, and a maskable 512
// whose picture keeps inside the middle 80 % a phone may cut to a circle), the apple-touch icon
// and the favicon. The web build runs it under node (cmake/web.cmake):
//
//   node page_icons.js OUT_DIR
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/picture/paint.h"

namespace {

// The page's own colours (index.html) and the castle's two (game/scene/flow_objects.cpp).
constexpr ck::Color kPage{0.114f, 0.137f, 0.188f, 1};
constexpr ck::Color kPageLight{0.2f, 0.24f, 0.33f, 1};
constexpr ck::Color kRed{0.85f, 0.2f, 0.2f, 1};
constexpr ck::Color kBlue{0.2f, 0.35f, 0.9f, 1};
constexpr ck::Color kGold{1, 0.85f, 0.3f, 1};

// `picture` over `under` at (x, y), by its alpha.
void blendOver(std::vector<ck::Rgba8>& under, int width, const ck::Texture& picture, int x0,
               int y0) {
    const std::vector<ck::Rgba8>& px = picture.pixels();
    const int height = static_cast<int>(under.size()) / width;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const int ux = x0 + x, uy = y0 + y;
            if (ux < 0 || uy < 0 || ux >= width || uy >= height) continue;
            const ck::Rgba8 p = px[static_cast<std::size_t>(y * picture.width() + x)];
            ck::Rgba8& u = under[static_cast<std::size_t>(uy * width + ux)];
            const int a = p.a;
            u.r = static_cast<unsigned char>((p.r * a + u.r * (255 - a)) / 255);
            u.g = static_cast<unsigned char>((p.g * a + u.g * (255 - a)) / 255);
            u.b = static_cast<unsigned char>((p.b * a + u.b * (255 - a)) / 255);
            u.a = static_cast<unsigned char>(std::max<int>(u.a, a));
        }
}

// The keep in the game's two colours: a blue disc behind a red castle under a gold crown, on the
// page's colour. `content` is the share of the side the picture takes (the rest is margin).
std::vector<ck::Rgba8> paintIcon(int side, float content, bool fullBleed) {
    ck::paint::Painter p(side, side);
    const float s = static_cast<float>(side);
    if (fullBleed) {
        p.fill(kPage);
    } else {
        p.roundedRect(0, 0, s, s, s * 0.2f, kPage);
    }
    const float c = s * content, left = (s - c) / 2, top = (s - c) / 2;
    p.circle(s / 2, top + c * 0.55f, c * 0.42f, kBlue);
    p.ring(s / 2, top + c * 0.55f, c * 0.42f, c * 0.03f, kPageLight);
    std::vector<ck::Rgba8> out = p.rows();
    const int castleW = static_cast<int>(c * 0.78f), castleH = castleW * 3 / 4;
    blendOver(out, side, *ck::paint::castle("IconCastle", castleW, castleH, kRed, 2),
              static_cast<int>(left + (c - static_cast<float>(castleW)) / 2),
              static_cast<int>(top + c * 0.93f) - castleH);
    const int crown = static_cast<int>(c * 0.3f);
    blendOver(out, side, *ck::paint::crown("IconCrown", crown, kGold),
              static_cast<int>(s / 2) - crown / 2, static_cast<int>(top + c * 0.02f));
    return out;
}

bool write(const std::string& path, int side, const std::vector<ck::Rgba8>& rows) {
    if (!stbi_write_png(path.c_str(), side, side, 4, rows.data(), side * 4)) {
        std::fprintf(stderr, "page_icons: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: node page_icons.js OUT_DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    struct Icon {
        const char* file;
        int side;
        float content;
        bool fullBleed;
    };
    // A maskable icon is cut to any shape inside its middle 80 %: full bleed, picture within it.
    const Icon icons[] = {{"icon-192.png", 192, 0.86f, false},
                          {"icon-512.png", 512, 0.86f, false},
                          {"icon-maskable-512.png", 512, 0.62f, true},
                          {"apple-touch-icon.png", 180, 0.8f, true},
                          {"favicon.png", 32, 1.0f, false}};
    for (const Icon& i : icons)
        if (!write(dir + "/" + i.file, i.side, paintIcon(i.side, i.content, i.fullBleed))) return 1;
    return 0;
}

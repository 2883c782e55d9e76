// Screenshots: the renderer's last frame written as a PNG with stb_image_write.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <vector>

#include "platform/render/gl/gl_renderer.h"

namespace ck {

bool GlRenderer::writeScreenshotPng(const std::string& path, std::string& error) const {
    std::vector<Rgba8> pixels;
    int w = 0, h = 0;
    if (!readPixels(pixels, w, h) || w <= 0 || h <= 0) {
        error = "no frame has been drawn yet";
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace ck

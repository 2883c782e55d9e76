// Offscreen framebuffers of the renderer: drawing, resolving, showing and reading back.
#include "platform/render/gl/gl_api.h"

#include <algorithm>
#include <cstddef>

#include "platform/render/gl/gl_backend.h"

namespace ck::gl {

// Names are zeroed after deletion, so a second call does nothing. The size and sample fields stay
// as they were, which is why ensure() also tests fbo_ before it returns early.
void Targets::release() {
    if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
    if (msColor_) glDeleteRenderbuffers(1, &msColor_);
    if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    msFbo_ = msColor_ = msDepth_ = fbo_ = color_ = depth_ = 0;
}

void Targets::ensure(int w, int h, int samples) {
    // Direct mode creates no GL objects; the size is still recorded because read() needs it.
    if (direct_) {
        width_ = w;
        height_ = h;
        samples_ = 0;
        return;
    }
    // Compares the requested count, not samples_, because the two can differ: a request of 1 is
    // stored as 0, and a failed multisample setup also ends at 0. Comparing samples_ would rebuild
    // everything on each call.
    if (w == width_ && h == height_ && samples == requested_ && fbo_) return;
    release();
    width_ = w;
    height_ = h;
    requested_ = samples;
    samples_ = samples > 1 ? samples : 0;
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has only level 0, and GL's default minifying filter expects mipmaps, so without
    // this it would count as incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    if (samples_) {
        glGenFramebuffers(1, &msFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glGenRenderbuffers(1, &msColor_);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
        // Colour and depth must have the same sample count, or the framebuffer is incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        glGenRenderbuffers(1, &msDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  msDepth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Draw without multisampling rather than not at all.
            glDeleteFramebuffers(1, &msFbo_);
            glDeleteRenderbuffers(1, &msColor_);
            glDeleteRenderbuffers(1, &msDepth_);
            // With msFbo_ at 0, bindForDrawing() and finish() use fbo_ alone. requested_ keeps the
            // asked-for count, so the failed setup is not retried until the size or request
            // changes.
            msFbo_ = msColor_ = msDepth_ = 0;
            samples_ = 0;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// When neither framebuffer exists, the name is 0, which is GL's default framebuffer.
void Targets::bindForDrawing() const {
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : fbo_);
}

// Copies the frame in two steps: samples are resolved into fbo_, then fbo_ goes to the default
// framebuffer. Call it before read(), which takes its pixels from fbo_ and would otherwise miss
// multisampled drawing.
void Targets::finish() const {
    if (direct_) return;
    if (msFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool Targets::read(std::vector<Rgba8>& out, int& width, int& height) const {
    if (!fbo_ && !(direct_ && width_ > 0)) return false;
    width = width_;
    height = height_;
    std::vector<Rgba8> raw(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The rows are mirrored: with height 3, GL row 0 lands in output row 2, row 1 stays and row 2
    // becomes row 0.
    out.resize(raw.size());
    // GL rows start at the bottom.
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(y) * width, width,
                    out.begin() + static_cast<std::ptrdiff_t>(height - 1 - y) * width);
    // Blending can leave alpha below 255 in the framebuffer, which would make the picture
    // see-through.
    for (auto& p : out) p.a = 255;
    return glGetError() == GL_NO_ERROR;
}

}  // namespace ck::gl

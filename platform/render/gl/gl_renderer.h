// GlRenderer: draws a ck::Scene with OpenGL 3.3, reading only its render-data, UI and camera
// components (it never calls game code and changes nothing in the scene except, once, the
// Vibration hook described below).
//
// A frame is drawn into an offscreen framebuffer (multisampled when asked), then copied to the
// window; screenshots read that offscreen picture, so they do not depend on the window being
// visible or uncovered (unless RendererOptions::drawToWindow). What a frame shows:
//   1. a sky gradient, then the 3D view from the main camera (ck::Camera::main): every enabled
//      MeshRenderer / SkinnedMeshRenderer (per bone when it has bones) as a lit shape in its
//      material's colour, opaque ones first;
//   2. transparent things sorted back to front (sprite sorting order first): sprite displays,
//      line renderers as camera-facing textured strips ("_MainTex" stretched from point 0 to 1),
//      particle effects as soft camera-facing dots that fade over their life, world canvases
//      (boss health bars) at their object's pose, and a soft shadow under each figure;
//   3. the screen canvases (by sort order) with images, button looks, sliders and text labels.
// A short camera shake plays after each ck::Vibration pulse: the first render() of a scene whose
// Vibration has no onPulse hook sets one (the pulse is still counted by Vibration itself).
//
// How the app drives the window and the renderer (see also platform/window/sdl/window.h):
//
//     std::string error;
//     auto window = ck::Window::open(windowOptions, error);  // null: no display, run headless
//     auto renderer = ck::GlRenderer::create({}, error);     // needs the window's GL context
//     // Sound: ck::openWindowSound() gives the mixer to hand to whoever builds the scene (log
//     // its `problem` once), or ck::installWindowSound(scene) installs it directly.
//     window->onEscape = [&] { /* the game's pause or resume control */ };
//     while (window->pumpEvents(scene)) {  // pointer to UI or game, resize, Escape, close
//         loop.advance(window->frameSeconds());
//         renderer->render(scene, window->drawableSize());
//         window->present();
//     }
//
// A screenshot run (`--screenshot FILE --frames N`): open the window hidden, advance and render
// N frames at a fixed frame length, then renderer->writeScreenshotPng(FILE, error); the picture
// is the last render(), whether or not present() followed it.
// Shutdown order: the scene first (it owns the SdlMixer, which closes the sound device), then
// the renderer (its GL objects need the context), then the window (deletes the context and
// closes SDL's video).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/picture/texture.h"

namespace ck {

class Scene;

struct RendererOptions {
    // Multisample anti-aliasing samples (0 or 1: none), clamped to what the driver offers.
    // Negative: 4 on graphics hardware, none on a software rasterizer (where 4 samples double
    // the frame time).
    int samples = -1;
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    Color skyTop{0.38f, 0.62f, 0.92f, 1};
    Color skyHorizon{0.80f, 0.89f, 0.97f, 1};
    // Height of the ground plane that figures' soft shadows lie on.
    float shadowPlaneY = 0;
    // Draw straight into the window's framebuffer, where the window's own buffer is all a frame
    // needs (a browser canvas: its antialiasing is the context's, and each full-frame copy costs
    // a phone as much as drawing). `samples` is then ignored, and readPixels reads the window's
    // picture, which is only there until it is shown: read it right after render().
    bool drawToWindow = false;
    // Text sizes first seen in a frame whose crisp glyphs are baked in that frame; the others
    // show from the main atlas until a later frame bakes them (-1: all at once). Each bake takes
    // milliseconds, which a page's first frame, full of new sizes, would spend all together.
    int glyphBakesPerFrame = -1;
    // Milliseconds a frame may spend painting and uploading pictures it shows for the first time
    // (negative: no limit). A frame that had to leave some for later is not drawn (render()
    // returns false, the picture shown stays): it would show them blank. The next frames go on.
    double textureUploadMsPerFrame = -1;
    // create() loads no font; loadFont() does, one at a time (a page's start-up, a step a frame).
    bool fontsLater = false;
};

// Counters of the last frame, for tests and diagnostics.
struct RenderStats {
    int meshDraws = 0;
    int sprites = 0;
    int lines = 0;
    int particles = 0;
    int worldCanvases = 0;
    int screenCanvases = 0;
    int quadVertices = 0;
    int drawCalls = 0;
    bool hasCamera = false;
};

class GlRenderer {
public:
    // Needs a current OpenGL 3.3 core context (ck::Window::open makes one). Null with a reason in
    // `error` when the context is unusable. A missing font is not an error: text is not drawn and
    // the first render() says so once in the scene's log.
    static std::unique_ptr<GlRenderer> create(const RendererOptions& options, std::string& error);
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws one frame of `scene` for a window of `drawableSize` pixels and copies it to the
    // window's framebuffer. False when it drew nothing (see setSkipUnchanged).
    bool render(Scene& scene, Vec2 drawableSize);
    // With `skip` on, a frame that would send GL exactly what the last frame drawn sent (the
    // same shapes, quads, text, camera and size) is not drawn: render() works out the frame,
    // issues no GL call and returns false, and the picture already shown stays. For a browser
    // canvas, which keeps showing its last picture until it is drawn again; a window that swaps
    // buffers every frame must not skip. Off by default; turning it off forgets the last frame.
    // Particle effects' dots alone are not a change: an effect that burns on under a still menu
    // (a weapon's pilot flame behind the castle) would otherwise redraw it every frame; they move
    // on whenever something else does.
    void setSkipUnchanged(bool skip);
    // The next render() draws even if nothing changed (the shown picture was lost or is read).
    void redrawNext();

    // The last frame as RGBA rows, top row first.
    bool readPixels(std::vector<Rgba8>& out, int& width, int& height) const;
    // Writes the last frame as a PNG file.
    bool writeScreenshotPng(const std::string& path, std::string& error) const;

    // Loads the regular font (bold false) or the bold one, when RendererOptions::fontsLater held
    // them back; the bold one needs the regular one (it falls back to it).
    void loadFont(bool bold);
    // loadFont a part at a time: draws the next `slices` runs of the font's glyphs (a couple of
    // dozen each; negative: all) and is true once that font is done (or cannot be loaded), with
    // the same atlas loadFont makes. Text is drawn without that font until then.
    bool loadFontPart(bool bold, int slices);

    // Starts a camera shake now (what a vibration pulse does).
    void shake();
    bool hasFont() const;
    // The OpenGL renderer string (e.g. "llvmpipe (LLVM 15.0.6, 256 bits)") and the samples in use.
    const std::string& deviceName() const;
    int samples() const;
    const RenderStats& stats() const;

private:
    struct Impl;
    explicit GlRenderer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ck

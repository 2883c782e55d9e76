// The game in a browser page: the same GameSession as the desktop window, drawn by the same GL
// renderer on the page's WebGL2 canvas, with the browser's touch, sound and storage.
//
// The page (index.html) loads this program after copying the fonts into its file system. The
// address may carry:
//   ?seed=N      the shared random source's seed (default: a new one each visit)
//   ?ad-key=KEY  the advertising key; read once, then removed from the address bar, and never
//                logged or shown
//   ?quality=Q   low, standard (the default) or high: how many pixels the canvas is drawn at and
//                whether it antialiases (see WebWindow); remembered for the next visits
//   ?scripted=1  the frame loop only draws; the game moves only when a script command says so,
//                as `chromakeep script` runs it (seed 1 unless ?seed= is given)
// The page's JavaScript reaches the game through chromakeep.command(object), which runs one
// scripting-protocol command (state, press, release, tap, frames, ...) exactly as
// `chromakeep script` does and returns its reply; see index.html for the helpers on top.
#include <GLES3/gl3.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/script/script_runner.h"
#include "game/feel/settings_panel.h"
#include "game/flow/game_manager.h"
#include "game/scene/game_session.h"
#include "platform/ads/ad_key.h"
#include "platform/audio/null_mixer.h"
#include "platform/audio/web/web_audio_mixer.h"
#include "platform/core/object.h"
#include "platform/core/scene.h"
#include "platform/device/log.h"
#include "platform/device/vibration.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/slider.h"
#include "platform/ui/text_label.h"
#include "platform/ui/ui_input.h"
#include "platform/window/density_governor.h"
#include "platform/window/web/web_window.h"

namespace {

// clang-format off
// The value of one address parameter (from 0), or of one entry the page keeps in this browser
// (from 1); 0 when it is absent, a malloc'd string otherwise.
EM_JS(char*, ck_page_text, (int kept, const char* name), {
    const key = UTF8ToString(name);
    let value = null;
    if (kept) {
        try { value = window.localStorage.getItem(key); } catch (e) {}
    } else {
        value = new URLSearchParams(window.location.search).get(key);
    }
    if (value === null) return 0;
    const size = lengthBytesUTF8(value) + 1;
    const out = _malloc(size);
    stringToUTF8(value, out, size);
    return out;
});

// The quality is kept apart from the game's records (chromakeep/prefs/...): it belongs to this
// browser, not to the player's game.
EM_JS(void, ck_page_store_quality, (const char* name), {
    try { window.localStorage.setItem("chromakeep/quality", UTF8ToString(name)); } catch (e) {}
});

// Takes the advertising key out of the address bar, so it is not shown or bookmarked.
EM_JS(void, ck_page_forget_ad_key, (), {
    const url = new URL(window.location.href);
    if (!url.searchParams.has("ad-key")) return;
    url.searchParams.delete("ad-key");
    window.history.replaceState(window.history.state, "", url.toString());
});

EM_JS(void, ck_page_show_problem, (const char* text), {
    if (Module.showProblem) Module.showProblem(UTF8ToString(text));
});

EM_JS(void, ck_page_first_frame, (), {
    if (Module.firstFrame) Module.firstFrame();
});

// The loading line's place, for what the page says while the picture is away; null hides it.
EM_JS(void, ck_page_status, (const char* text), {
    if (Module.showStatus) Module.showStatus(text ? UTF8ToString(text) : null);
});

// The lost context's objects are gone with it; deleting them would only make the browser complain
// that they belong to another context. Their names are forgotten instead, so the old renderer's
// clean-up names nothing (GL ignores deletes of unknown names).
EM_JS(void, ck_page_forget_gl_objects, (), {
    const tables = [GL.buffers, GL.programs, GL.framebuffers, GL.renderbuffers, GL.textures,
                    GL.shaders, GL.vaos, GL.queries, GL.samplers, GL.transformFeedbacks, GL.syncs];
    for (const table of tables) {
        if (table) table.fill(null);
    }
});

// A restored context has none of the extensions enabled before the loss: enable them again.
EM_JS(void, ck_page_reenable_gl_extensions, (), {
    const context = GL.currentContext;
    if (!context || typeof GL.initExtensions !== "function") return;
    context.initExtensionsDone = false;
    GL.initExtensions(context);
});

// The screen's safe area, as the page's CSS sees it (env(safe-area-inset-*)): left, top, right,
// bottom in CSS pixels.
EM_JS(void, ck_page_safe_area, (double* out), {
    const inset = Module.safeArea ? Module.safeArea() : [0, 0, 0, 0];
    for (let i = 0; i < 4; ++i) HEAPF64[(out >> 3) + i] = inset[i];
});

// Full screen and the portrait lock, where the browser allows them (both need the player's touch,
// and either may be refused: the game plays the same in the page).
EM_JS(void, ck_page_full_screen, (), {
    const page = document.documentElement;
    const lock = () => {
        if (screen.orientation && screen.orientation.lock)
            screen.orientation.lock("portrait").catch(() => {});
    };
    if (page.requestFullscreen && !document.fullscreenElement)
        page.requestFullscreen({navigationUI: "hide"}).then(lock, lock);
    else
        lock();
});

// Holds (1) or lets go (0) of a screen wake lock, so the phone does not dim during a level.
EM_JS(void, ck_page_wake_lock, (int on), {
    const w = Module.ckWake || (Module.ckWake = {want: false, held: null, asking: false});
    w.want = on !== 0;
    if (!navigator.wakeLock) return;
    if (w.want && !w.held && !w.asking) {
        w.asking = true;
        navigator.wakeLock.request("screen").then((lock) => {
            w.asking = false;
            w.held = lock;
            lock.addEventListener("release", () => { if (w.held === lock) w.held = null; });
            if (!w.want) { w.held = null; lock.release(); }
        }, () => { w.asking = false; });
    } else if (!w.want && w.held) {
        const lock = w.held;
        w.held = null;
        lock.release();
    }
});

// One short pulse of the phone's motor, where the browser has one (and lets the page use it).
EM_JS(void, ck_page_vibrate, (int ms), {
    if (typeof navigator.vibrate !== "function") return;
    try { navigator.vibrate(ms); } catch (e) {}
});
// clang-format on

// A vibration pulse's length on the phone: felt, and over before the next hit of a fast weapon.
constexpr int kVibrationMs = 40;
// Runs of glyphs (see GlRenderer::loadFontPart) a start-up frame draws of a font's atlas.
constexpr int kGlyphSlicesPerFrame = 2;

std::optional<std::string> pageText(bool kept, const char* name) {
    char* raw = ck_page_text(kept ? 1 : 0, name);
    if (!raw) return std::nullopt;
    std::string out(raw);
    std::free(raw);
    return out;
}

std::optional<std::string> pageParameter(const char* name) {
    return pageText(false, name);
}

std::optional<std::uint32_t> parseSeed(const std::string& text) {
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (v > 0xffffffffu) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

// Everything the page runs, alive for as long as the page is.
struct WebGame {
    std::unique_ptr<ck::WebWindow> window;
    std::unique_ptr<ck::GlRenderer> renderer;
    ck::RendererOptions look;
    std::shared_ptr<ck::WebAudioMixer> sound;
    std::string soundProblem;  // why there is no sound
    std::unique_ptr<GameSession> session;
    std::unique_ptr<app::ScriptRunner> runner;
    bool scripted = false;
    bool drewFirstFrame = false;
    bool askedFullScreen = false;
    bool wakeLocked = false;
    ck::ScreenInsets insets;
    // The drawing density during a level in play (a script's page keeps its size fixed).
    ck::DensityGovernor density;
    // The start's next step (see runFrame), and what its steps have to say once there is a log.
    int startStep = 0;
    std::vector<std::string> startWarnings;
    std::string reply;
    std::vector<ck::Rgba8> picture;
    // Time spent in frames (game and drawing calls) since the figures were last taken.
    int timedFrames = 0;
    int drawnFrames = 0;  // of them, those drawn (see frame)
    double frameMsTotal = 0;
    double frameMsMax = 0;

    // The first Play of the visit asks for the whole screen, upright.
    void tapped(ck::Button& button) {
        if (askedFullScreen || button.object().name() != "Play") return;
        askedFullScreen = true;
        ck_page_full_screen();
    }

    // A level in play keeps the screen on; a pause, the menus and a hidden page let it sleep.
    void holdScreen(bool on) {
        if (on == wakeLocked) return;
        wakeLocked = on;
        ck_page_wake_lock(on ? 1 : 0);
    }

    // The screen canvases keep clear of the notch and the home indicator. Looked at every half
    // second (a canvas may come later, a rotation moves the insets) and at every resize.
    void layInsideSafeArea(bool resized) {
        if (!resized && timedFrames % 30 != 0) return;
        double css[4] = {0, 0, 0, 0};
        ck_page_safe_area(css);
        const auto px = [&](double v) {
            const double p = v * window->pixelRatio();
            return std::isfinite(p) ? static_cast<float>(std::clamp(p, 0.0, 4096.0)) : 0.0f;
        };
        insets = {px(css[0]), px(css[1]), px(css[2]), px(css[3])};
        for (const auto& root : session->scene().roots())
            for (ck::Canvas* c : root->inChildren<ck::Canvas>(true))
                if (c->mode == ck::CanvasMode::Screen) c->safeInsets = insets;
    }

    // A level's frames set the density; the menus, cheap to draw, keep the one it reached.
    void governDensity(bool governing, float seconds) {
        density.setCeiling(window->densityCeiling());
        if (!governing) {
            density.interrupt();
            return;
        }
        if (density.frame(static_cast<double>(seconds) * 1000.0))
            window->setDensity(density.density());
    }

    void frame() {
        const double began = emscripten_get_now();
        const bool resized = window->syncSize();
        if (resized) session->setScreenSize(window->drawableSize());
        layInsideSafeArea(resized || !drewFirstFrame);
        const GameManager* gm = session->gameManager();
        const bool playing = gm && gm->PlayTime() && session->scene().clock().timeScale != 0.0f;
        holdScreen(playing);
        const float seconds = window->frameSeconds();
        governDensity(playing && !scripted, seconds);
        if (!scripted) session->advance(seconds);
        // Off a level in play (the menus, a pause) most frames show what the last one did: the
        // game still runs each frame, but a picture that would not change is not drawn again,
        // which leaves the page's main thread free between the player's touches.
        renderer->setSkipUnchanged(!playing);
        const bool drew = renderer->render(session->scene(), window->drawableSize());
        if (drew) ++drawnFrames;
        const double ms = emscripten_get_now() - began;
        ++timedFrames;
        frameMsTotal += ms;
        frameMsMax = std::max(frameMsMax, ms);
        if (!drewFirstFrame && drew) {
            drewFirstFrame = true;
            ck_page_first_frame();
        }
    }
};

// The page's one program object: created by main, it lives as long as the page does.
std::unique_ptr<WebGame> webGame;

// The address's quality (remembered), else the one remembered, else Standard.
ck::Quality pageQuality(std::vector<std::string>& warnings) {
    if (const std::optional<std::string> asked = pageParameter("quality")) {
        if (const std::optional<ck::Quality> q = ck::qualityFromName(*asked)) {
            ck_page_store_quality(ck::qualityName(*q));
            return *q;
        }
        warnings.push_back("the quality \"" + *asked +
                           "\" is not low, standard or high; the remembered one is used");
    }
    const std::optional<std::string> kept = pageText(true, "chromakeep/quality");
    return kept ? ck::qualityFromName(*kept).value_or(ck::Quality::Standard)
                : ck::Quality::Standard;
}

// The first steps of the page, one a frame: each is short enough to leave the browser free to
// paint and answer in between, where all of them at once would hold its main thread. False when
// the page cannot run (it has said why).
bool openWindow(WebGame& g, std::vector<std::string>& warnings) {
    std::string error;
    const ck::Quality quality = pageQuality(warnings);
    g.window = ck::WebWindow::open("#canvas", quality, error);
    if (!g.window) {
        ck_page_show_problem(("Chroma Keep needs WebGL2, and " + error + ".").c_str());
        return false;
    }
    return true;
}

bool makeRenderer(WebGame& g) {
    std::string error;
    g.look.fontPath = "/fonts/DejaVuSans.ttf";
    g.look.boldFontPath = "/fonts/DejaVuSans-Bold.ttf";
    g.look.drawToWindow = true;
    // The fonts come in steps of their own, and a frame bakes one new text size at most: the
    // page's main thread is never held for long (see runFrame).
    g.look.fontsLater = true;
    g.look.glyphBakesPerFrame = 1;
    g.look.textureUploadMsPerFrame = 6;
    g.renderer = ck::GlRenderer::create(g.look, error);
    if (!g.renderer) {
        ck_page_show_problem(("Chroma Keep cannot draw here (" + error + ").").c_str());
        return false;
    }
    return true;
}

void makeSession(WebGame& g, const std::vector<std::string>& warnings) {
    g.scripted = pageParameter("scripted").value_or("") == "1";
    SessionOptions options;
    const std::optional<std::string> seedText = pageParameter("seed");
    const std::optional<std::uint32_t> seed = seedText ? parseSeed(*seedText) : std::nullopt;
    options.seed = seed ? *seed : (g.scripted ? 1u : std::random_device{}());
    options.screen = g.window->drawableSize();
    options.storeFile = "chromakeep/prefs";
    options.adKey = ck::pickAdKey(pageParameter("ad-key"), nullptr, ck::builtInAdKey());
    ck_page_forget_ad_key();
    options.jobThreads = 1;
    // The page is drawn like the desktop window, so what only a window shows (the interstitial
    // card) is on here too.
    options.window = true;
    if (g.sound)
        options.mixer = g.sound;
    else
        options.mixer = std::make_shared<ck::NullMixer>();
    g.session = std::make_unique<GameSession>(options);
    GameSession& session = *g.session;
    session.log().setEchoLevel(ck::LogLevel::Warning);
    if (!g.soundProblem.empty())
        session.log().info("no sound (" + g.soundProblem + "): playing silently");
    for (const std::string& w : warnings) session.log().warning(w);
    if (seedText && !seed)
        session.log().warning("the seed \"" + *seedText + "\" is not a number from 0 to "
                              "4294967295; a random one is used");
}

void openSound(WebGame& g) {
    g.sound = ck::WebAudioMixer::open(g.soundProblem);
}

void connectPage(WebGame& g) {
    GameSession& session = *g.session;
    g.window->onPointerDown = [&session](ck::Vec2 px) { session.pointerDown(px); };
    g.window->onPointerMove = [&session](ck::Vec2 px) { session.pointerMove(px); };
    g.window->onPointerUp = [&session](ck::Vec2) { session.pointerUp(); };
    g.window->onPointerCancel = [&session] { session.pointerCancel(); };
    WebGame* self = &g;
    // A lost context stops the frame loop (through onActive) until the browser gives it back;
    // then the renderer, which owns every GL resource, is made anew and the game goes on.
    g.window->onContextLost = [] { ck_page_status("Restoring the picture…"); };
    g.window->onContextRestored = [self] {
        // The old renderer goes without deleting anything of the lost context. GL still records
        // a delete of an unknown program or shader as an error, which the new renderer's set-up
        // must not take for its own.
        ck_page_forget_gl_objects();
        self->renderer.reset();
        for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
        }
        ck_page_reenable_gl_extensions();
        std::string why;
        self->renderer = ck::GlRenderer::create(self->look, why);
        if (self->renderer) {
            self->renderer->loadFont(false);
            self->renderer->loadFont(true);
        }
        if (!self->renderer) {
            ck_page_show_problem(
                ("The picture could not be restored (" + why + "). Reload the page to play again.")
                    .c_str());
            return false;
        }
        ck_page_status(nullptr);
        return true;
    };
    session.ui().onTap.subscribe(*self, &WebGame::tapped);
    g.window->onActive = [self](bool active) {
        if (!active) self->holdScreen(false);
        // A page away may have lost its shown picture (the browser may drop a hidden canvas's).
        if (active && self->renderer) self->renderer->redrawNext();
        self->density.interrupt();
        if (self->sound) active ? self->sound->resume() : self->sound->suspend();
        active ? emscripten_resume_main_loop() : emscripten_pause_main_loop();
    };

    // A pulse shakes the picture as in a window and, unless the player switched it off, the phone.
    session.vibration().onPulse = [self] {
        if (self->renderer) self->renderer->shake();
        const SettingsPanel* panel = self->session->objects().feel.settings.get();
        if (!panel || panel->settings().vibration) ck_page_vibrate(kVibrationMs);
    };

    g.density = ck::DensityGovernor(g.window->densityCeiling());
    g.runner = std::make_unique<app::ScriptRunner>(session);
    // The first frame runs before anything can touch the game, as in a window and a script.
    session.advance(g.runner->frameSeconds());
}

// One step of the start a frame (the window, the renderer, each font, the sound, the game, its
// hooks), then the game's frames; the first of those spread the pictures' painting over a few
// frames more (RendererOptions::textureUploadMsPerFrame) and draw once all are there.
void runFrame() {
    WebGame& g = *webGame;
    if (g.runner) {
        g.frame();
        return;
    }
    bool ok = true;
    switch (g.startStep++) {
        case 0: ok = openWindow(g, g.startWarnings); break;
        case 1: ok = makeRenderer(g); break;
        // Each font's atlas is drawn over a few frames, two runs of glyphs a frame.
        case 2:
            if (!g.renderer->loadFontPart(false, kGlyphSlicesPerFrame)) g.startStep = 2;
            break;
        case 3:
            if (!g.renderer->loadFontPart(true, kGlyphSlicesPerFrame)) g.startStep = 3;
            break;
        case 4: openSound(g); break;
        case 5: makeSession(g, g.startWarnings); break;
        default:
            connectPage(g);
            if (!g.window->active()) emscripten_pause_main_loop();
            break;
    }
    if (!ok) emscripten_cancel_main_loop();
}

}  // namespace

// One scripting-protocol command line in, its JSON reply out (valid until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* ck_command(const char* line) {
    if (!webGame || !webGame->runner) return "{\"error\":\"the game is not running\"}";
    webGame->reply = webGame->runner->handle(line ? line : "")
                      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return webGame->reply.c_str();
}

// The centre of a named object's rectangle on screen in drawable pixels, as "[x, y]", or "null"
// when it is not laid out on a screen canvas (for a page test that touches a button).
extern "C" EMSCRIPTEN_KEEPALIVE const char* ck_screen_point_of(const char* name) {
    if (!webGame || !webGame->runner || !name) return "null";
    const ck::Object* o = webGame->session->scene().findByName(name);
    std::optional<ck::Rect> r = o ? webGame->session->ui().rectOnScreen(*o) : std::nullopt;
    if (!r) return "null";
    webGame->reply = nlohmann::json::array({r->center().x, r->center().y}).dump();
    return webGame->reply.c_str();
}

// Every laid out button, label and slider of the screen canvases as [name, x, y, width, height] in
// drawable pixels (for a page test that checks the layout keeps clear of the screen's edges).
extern "C" EMSCRIPTEN_KEEPALIVE const char* ck_ui_rects() {
    if (!webGame || !webGame->runner) return "[]";
    nlohmann::json out = nlohmann::json::array();
    for (const ck::UiElement& e : webGame->session->ui().elements()) {
        const ck::Object& o = *e.object;
        if (!o.get<ck::Button>() && !o.get<ck::TextLabel>() && !o.get<ck::Slider>()) continue;
        const ck::Rect& r = e.screenRect;
        out.push_back({o.name(), r.x, r.y, r.width, r.height});
    }
    webGame->reply = out.dump();
    return webGame->reply.c_str();
}

// {"frames": N, "drawn": N, "meanMs": ..., "maxMs": ..., "density": ...} of the page's frames
// since the previous call: drawn counts those that drew (an unchanged menu's do not); density is
// the drawing buffer's pixels per CSS pixel now.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ck_take_frame_times() {
    if (!webGame || !webGame->runner) return "null";
    WebGame& g = *webGame;
    g.reply = nlohmann::json{{"frames", g.timedFrames},
                             {"drawn", g.drawnFrames},
                             {"meanMs", g.timedFrames ? g.frameMsTotal / g.timedFrames : 0.0},
                             {"maxMs", g.frameMsMax},
                             {"density", g.window->pixelRatio()}}
                  .dump();
    g.timedFrames = g.drawnFrames = 0;
    g.frameMsTotal = g.frameMsMax = 0;
    return g.reply.c_str();
}

// Draws a frame now and reads it back, as "[width, height, address of RGBA rows top first]", or
// "null". The canvas keeps no picture between frames, so a test reads it this way instead.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ck_take_picture() {
    if (!webGame || !webGame->runner || !webGame->window->drawable()) return "null";
    WebGame& g = *webGame;
    g.renderer->redrawNext();
    // A frame holding back pictures new to it is not drawn (RendererOptions): until one is.
    for (int i = 0; i < 1000 && !g.renderer->render(g.session->scene(), g.window->drawableSize());
         ++i) {
    }
    // What is read is gone once the browser shows the canvas: the next frame draws it again.
    g.renderer->redrawNext();
    int w = 0, h = 0;
    if (!g.renderer->readPixels(g.picture, w, h)) return "null";
    g.reply =
        nlohmann::json::array({w, h, reinterpret_cast<std::uintptr_t>(g.picture.data())}).dump();
    return g.reply.c_str();
}

int main() {
    webGame = std::make_unique<WebGame>();
    emscripten_set_main_loop(&runFrame, 0, false);
    return 0;
}

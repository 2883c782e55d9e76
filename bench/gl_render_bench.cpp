// Frame time of the OpenGL renderer on the tests' demo scene, in a hidden window. Needs a display
// (run under xvfb-run); skips otherwise. Arguments: multisample count (0 = none).
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./build/default/bench_gl_render_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/gl/gl_renderer.h"
#include "platform/time/frame_loop.h"
#include "platform/window/sdl/window.h"
#include "tests/platform/gl_demo_scene.h"

namespace {

void BM_RenderDemoScene(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("no DISPLAY: run under xvfb-run");
        return;
    }
    ck::WindowOptions options;
    options.width = ck_demo::kWidth;
    options.height = ck_demo::kHeight;
    options.hidden = true;
    options.vsync = false;
    options.maxFps = 0;
    std::string error;
    auto window = ck::Window::open(options, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    ck::RendererOptions ro;
    ro.samples = static_cast<int>(state.range(0));
    auto renderer = ck::GlRenderer::create(ro, error);
    if (!renderer) {
        state.SkipWithError(error.c_str());
        return;
    }
    {
        ck::Scene scene;
        ck::FrameLoop loop(scene);
        ck_demo::buildDemo(scene);
        std::vector<ck::Rgba8> sink;
        int w = 0, h = 0;
        for (auto _ : state) {
            loop.advance(1.0f / 60);
            renderer->render(scene, window->drawableSize());
            window->present();
        }
        renderer->readPixels(sink, w, h);  // waits for the last frame
        state.counters["samples"] = renderer->samples();
    }
    renderer.reset();
    window.reset();
}
BENCHMARK(BM_RenderDemoScene)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

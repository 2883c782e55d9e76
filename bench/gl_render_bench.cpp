// Frame time of the OpenGL renderer on the tests' demo scene, in a hidden window. Needs a display
// (run under xvfb-run); skips otherwise. Arguments: multisample count (0 = none).
//   xvfb-run -a -s "-screen 0 1280x1024x24" ./build/default/bench_gl_render_bench
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_window.h"
#include "platform/time/frame_loop.h"
#include "tests/platform/render/gl_demo_scene.h"

namespace {

void BM_RenderDemoScene(benchmark::State& state) {
    auto drawing = bench::openDrawingWindow(state, ck_demo::kWidth, ck_demo::kHeight,
                                            static_cast<int>(state.range(0)));
    if (!drawing) return;
    ck::Window* window = drawing->window.get();
    ck::GlRenderer* renderer = drawing->renderer.get();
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
}
BENCHMARK(BM_RenderDemoScene)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

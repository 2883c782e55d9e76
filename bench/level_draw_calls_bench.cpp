// Draw calls per frame of a level in the window: the game is started (Play), and from the tenth
// second on the pointer is held on the field, so walkers, shots, effects, dead figures and the
// level's UI are all on screen. Each frame of the next five seconds is drawn; the counters say
// how many draw calls a frame made (mean and most) and what it showed. Needs a display (run under
// xvfb-run); skips otherwise.
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24"
//       ./build/default/bench_level_draw_calls_bench
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/bench_window.h"
#include "game/scene/game_session.h"

namespace {

void BM_LevelFrameDrawCalls(benchmark::State& state) {
    auto drawing = bench::openDrawingWindow(state, 540, 960);
    if (!drawing) return;
    ck::Window* window = drawing->window.get();
    ck::GlRenderer* renderer = drawing->renderer.get();
    {
        SessionOptions so;
        so.inMemory = true;
        so.echoLog = false;
        so.jobThreads = 1;
        GameSession session(so);
        session.setScreenSize(window->drawableSize());
        session.advance(1.0f / 60);
        if (!session.tap("Play").empty()) {
            state.SkipWithError("the Play button cannot be tapped");
            return;
        }
        for (int i = 0; i < 600; ++i) session.advance(1.0f / 60);
        if (auto at = session.worldToScreen({1.2f, 1, 21})) session.pointerDown(*at);

        double calls = 0, frames = 0, most = 0, meshes = 0, sprites = 0, particles = 0;
        for (auto _ : state) {
            for (int i = 0; i < 300; ++i) {
                session.advance(1.0f / 60);
                renderer->render(session.scene(), window->drawableSize());
                const ck::RenderStats& s = renderer->stats();
                calls += s.drawCalls;
                most = std::max(most, static_cast<double>(s.drawCalls));
                meshes += s.meshDraws;
                sprites += s.sprites;
                particles += s.particles;
                ++frames;
            }
        }
        session.pointerUp();
        state.counters["calls/frame"] = calls / frames;
        state.counters["most calls"] = most;
        state.counters["meshes/frame"] = meshes / frames;
        state.counters["sprites/frame"] = sprites / frames;
        state.counters["particles/frame"] = particles / frames;
    }
}
BENCHMARK(BM_LevelFrameDrawCalls)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

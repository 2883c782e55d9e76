#!/usr/bin/python3
"""The web page as a phone runs it: frames per second of a busy level beside a one-shader control
page, measured in the same browser in the same run, at a phone's 412 x 915 CSS pixels and a device
pixel ratio of 2.625; and a first visit on emulated slow 4G (1.6 Mbit/s down, 150 ms latency):
the bytes transferred and the time to the first frame, beside the time the bytes alone take.

    make web && /usr/bin/python3 bench/web_phone_figures.py [--seconds S] [--loads N]

The control page draws one full-screen fragment shader (a few dozen operations per pixel) on a
WebGL2 canvas at the full device resolution, the cheapest a page that fills a phone's screen can
be; the game is within reach when its rate is near the control's. Both run on the same software
WebGL2 (SwiftShader) of headless Chromium, so the ratio says more than either number.
"""
import argparse
import json
import os
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import web_page  # noqa: E402

RATIO = 2.625

CONTROL = """<!doctype html><html><head><meta name="viewport" content="width=device-width">
<style>html,body{margin:0;height:100%;overflow:hidden}canvas{position:fixed;inset:0;width:100vw;
height:100vh}</style></head><body><canvas id="c"></canvas><script>
const c = document.getElementById("c");
c.width = Math.round(c.clientWidth * devicePixelRatio);
c.height = Math.round(c.clientHeight * devicePixelRatio);
const gl = c.getContext("webgl2", {antialias: false, depth: false});
function shader(type, text) {
  const s = gl.createShader(type); gl.shaderSource(s, text); gl.compileShader(s); return s;
}
const p = gl.createProgram();
gl.attachShader(p, shader(gl.VERTEX_SHADER, `#version 300 es
  void main() { vec2 v[3] = vec2[3](vec2(-1,-1), vec2(3,-1), vec2(-1,3));
                gl_Position = vec4(v[gl_VertexID], 0, 1); }`));
gl.attachShader(p, shader(gl.FRAGMENT_SHADER, `#version 300 es
  precision mediump float; uniform float t; uniform vec2 size; out vec4 colour;
  void main() { vec2 u = gl_FragCoord.xy / size;
                float sky = 0.5 + 0.5 * sin(u.y * 6.0 + t);
                colour = vec4(mix(vec3(0.38, 0.62, 0.92), vec3(0.8, 0.89, 0.97), sky)
                              * (0.9 + 0.1 * cos(u.x * 9.0 - t)), 1); }`));
gl.linkProgram(p); gl.useProgram(p);
const tAt = gl.getUniformLocation(p, "t"), sizeAt = gl.getUniformLocation(p, "size");
window.frames = 0;
function frame(now) {
  gl.viewport(0, 0, c.width, c.height);
  gl.uniform1f(tAt, now / 1000); gl.uniform2f(sizeAt, c.width, c.height);
  gl.drawArrays(gl.TRIANGLES, 0, 3);
  ++window.frames;
  requestAnimationFrame(frame);
}
requestAnimationFrame(frame);
</script></body></html>
"""


def rate(page, seconds):
    """Frames the page showed per second (requestAnimationFrame callbacks) over `seconds`."""
    page.js("window.ckShown = 0; (function count() { ++window.ckShown;"
            " requestAnimationFrame(count); })();")
    time.sleep(1)  # settle
    start_frames, start = page.js("return window.ckShown;"), time.time()
    time.sleep(seconds)
    return (page.js("return window.ckShown;") - start_frames) / (time.time() - start)


def control_rate(page, seconds, directory):
    path = os.path.join(directory, "control.html")
    with open(path, "w") as f:
        f.write(CONTROL)
    page.driver.get("file://" + path)
    time.sleep(0.5)
    size = page.js("const c = document.getElementById('c'); return [c.width, c.height];")
    return rate(page, seconds), size


def game_rate(page, seconds, quality):
    page.load("seed=1&quality=" + quality)
    page.clear_storage()
    page.load("seed=1&quality=" + quality)
    page.touch(*page.point_of("Play"))
    page.wait_for("the level", lambda s: s["playTime"])
    # A held finger where the walkers come: shots, hits and falling figures on screen.
    page.touch_start(206, 420)
    fps = rate(page, seconds)
    state = page.state()
    times = json.loads(page.js("return Module.ccall('ck_take_frame_times', 'string', [], []);"))
    page.touch_end()
    return fps, state["screen"], len(state["enemies"]), times["meanMs"]


SLOW_4G = {"offline": False, "latency": 150, "downloadThroughput": 1_600_000 // 8,
           "uploadThroughput": 750_000 // 8}


def first_visit():
    """Bytes over the wire and ms to the first frame of one visit on a fresh profile."""
    with web_page.Page(pixel_ratio=RATIO) as page:
        page.cdp("Network.enable")
        page.cdp("Network.emulateNetworkConditions", SLOW_4G)
        problem = page.load("seed=1", timeout=120)
        if problem:
            raise SystemExit("the page did not start: " + problem)
        first = page.js("return window.chromakeep.firstFrameMs;")
        sent = page.js("""
            const all = performance.getEntriesByType('navigation')
                .concat(performance.getEntriesByType('resource'));
            return all.map(e => [e.name, e.transferSize]);""")
    return first, sent


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=8)
    parser.add_argument("--loads", type=int, default=3)
    args = parser.parse_args()
    visits = sorted((first_visit() for _ in range(args.loads)), key=lambda v: v[0])
    first, sent = visits[len(visits) // 2]
    total = sum(size for _, size in sent)
    wire = total / SLOW_4G["downloadThroughput"] * 1000
    print("first visit on slow 4G: %d bytes transferred in %d requests; first frame %.0f ms "
          "(median of %d), %.2f x the %.0f ms the bytes alone take at 1.6 Mbit/s"
          % (total, len(sent), first, len(visits), first / wire, wire))
    for name, size in sorted(sent, key=lambda s: -s[1])[:6]:
        print("    %8d  %s" % (size, name.split("/")[-1]))
    # Each game figure sits between two control figures, and is set against their mean: the
    # machine's speed drifts over a run when it is shared.
    with tempfile.TemporaryDirectory() as d, web_page.Page(pixel_ratio=RATIO) as page:
        before, control_size = control_rate(page, args.seconds, d)
        print("control page: one shader at %dx%d" % tuple(control_size))
        for quality in ("standard", "low", "high"):
            fps, screen, enemies, ms = game_rate(page, args.seconds, quality)
            after, _ = control_rate(page, args.seconds, d)
            control = (before + after) / 2
            print("game, quality %-8s at %dx%d (%d enemies, %.2f ms in the frame): %.1f frames/s"
                  " beside the control's %.1f (%.1f, %.1f): %.0f %%"
                  % (quality, screen[0], screen[1], enemies, ms, fps, control, before, after,
                     100 * fps / control))
            before = after


if __name__ == "__main__":
    main()

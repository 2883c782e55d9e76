#!/usr/bin/python3
"""Figures of the web page, next to the native build's: download size, time to the first frame in
headless Chromium, and the time a frame of a level takes there and natively.

    make build web && /usr/bin/python3 bench/web_page_figures.py

The browser draws with SwiftShader (software WebGL2), the native window with Mesa's llvmpipe under
xvfb-run, so the drawing figures say more about the two software rasterizers than about a phone.
"""
import gzip
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import web_page  # noqa: E402

EXE = os.path.join(ROOT, "build", "default", "chromakeep")
# Into level 1: Play, then a held pointer where the walkers come.
INTO_LEVEL = ['{"do":"tap","button":"Play"}', '{"do":"seconds","t":2}',
              '{"do":"press","world":[0,1,5]}']
FRAMES = 600
UNTIL_RESULT = '{"do":"until","panel":"result","max_seconds":200}'


def sizes():
    for name in ("chromakeep.wasm", "chromakeep.js", "fonts/DejaVuSans.ttf",
                 "fonts/DejaVuSans-Bold.ttf"):
        path = os.path.join(web_page.WEB_DIR, name)
        with open(path, "rb") as f:
            data = f.read()
        brotli = os.path.getsize(path + ".br") if os.path.isfile(path + ".br") else 0
        print("%-26s %9d bytes raw, %9d gzip -9, %9d brotli (as served)"
              % (name, len(data), len(gzip.compress(data, 9)), brotli))


def native_update_ms():
    """Game time per frame of `chromakeep script` (no drawing), from the held pointer to the
    level's end."""
    def run(lines):
        t = time.perf_counter()
        replies = web_page.run_native_script(lines, "412x915")
        return time.perf_counter() - t, replies
    base = min(run(INTO_LEVEL)[0] for _ in range(3))
    runs = [run(INTO_LEVEL + [UNTIL_RESULT]) for _ in range(3)]
    frames = round(runs[0][1][-1]["seconds"] * 60)
    return (min(r[0] for r in runs) - base) * 1000 / frames


def native_frame_ms():
    """Game and drawing per frame in a hidden window at 412x915 (xvfb-run, llvmpipe)."""
    with tempfile.TemporaryDirectory() as d:
        script = os.path.join(d, "level.jsonl")
        with open(script, "w") as f:
            f.write("\n".join(INTO_LEVEL) + "\n")

        def run(frames):
            cmd = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", EXE, "play", "--in-memory",
                   "--seed", "1", "--screen", "412x915", "--script", script, "--frames",
                   str(frames), "--screenshot", os.path.join(d, "shot.png")]
            env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1", SDL_AUDIODRIVER="dummy")
            t = time.perf_counter()
            subprocess.run(cmd, env=env, check=True, capture_output=True, timeout=300)
            return time.perf_counter() - t
        base = min(run(1) for _ in range(2))
        full = min(run(FRAMES + 1) for _ in range(2))
        return (full - base) * 1000 / FRAMES


def browser_figures():
    with web_page.Page() as page:
        firsts = []
        for _ in range(5):
            page.load("seed=1")
            firsts.append(page.js("return window.chromakeep.firstFrameMs;"))
        # Game time per frame, no drawing: the same frames as natively, in scripted mode.
        page.load("scripted=1&seed=1")
        page.clear_storage()
        page.load("scripted=1&seed=1")
        for line in INTO_LEVEL:
            page.command_line(line)
        t, reply = page.js("const t = performance.now(); "
                           "const r = window.chromakeep.command(%s); "
                           "return [performance.now() - t, r];" % UNTIL_RESULT)
        update = t / round(reply["seconds"] * 60)
        # Game and drawing per frame, in the page's own frame loop, during a level.
        page.load("seed=1")
        for line in INTO_LEVEL[:1]:
            page.command_line(line)
        page.js("Module.ccall('ck_take_frame_times', 'string', [], []);")
        started = time.time()
        time.sleep(10)
        frames = json.loads(page.js("return Module.ccall('ck_take_frame_times', 'string', [], []);"))
        frames["perSecond"] = frames["frames"] / (time.time() - started)
        return statistics.median(firsts), update, frames


def main():
    sizes()
    first, update, frames = browser_figures()
    print("first frame in headless Chromium: %.0f ms after the page was opened (median of 5)"
          % first)
    print("level frame, game only:    browser %.3f ms, native %.3f ms"
          % (update, native_update_ms()))
    print("level frame, game + draw:  browser %.2f ms (max %.1f ms, %.0f frames/s), "
          "native window %.2f ms" % (frames["meanMs"], frames["maxMs"], frames["perSecond"],
                                     native_frame_ms()))


if __name__ == "__main__":
    main()

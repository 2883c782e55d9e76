#!/usr/bin/python3
"""The web page as a phone runs it: frames per second of the game beside a one-shader control
page, measured in the same browser in the same run, at a phone's 412 x 915 CSS pixels and a device
pixel ratio of 2.625; and a first visit on emulated slow 4G (1.6 Mbit/s down, 150 ms latency):
the bytes transferred and the time to the first frame, beside the time the bytes alone take.

    make web && /usr/bin/python3 bench/web_phone_figures.py [--rounds N] [--load N] [--only ...]

The moments measured, each between two control runs and set against their mean:
  start   the first seconds of level 1 with a finger held, at each quality
  busy    level 3 from 25 to 35 s in, a touch player following the walkers of its colour
  crowd   level 3 from 10 to 18 s in, the finger held on the sky: the walkers gather
The control page draws one full-screen fragment shader (a few dozen operations per pixel) on a
WebGL2 canvas at the full device resolution, the cheapest a page that fills a phone's screen can
be; the game is within reach when its rate is near the control's. Both run on the same software
WebGL2 (SwiftShader) of headless Chromium, so the ratio says more than either number. --load N
keeps N other processes spinning meanwhile (a loaded machine); the game's drawing density (the
governor's, in pixels per CSS pixel) is printed beside each figure.
"""
import argparse
import json
import multiprocessing
import os
import signal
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


def frame_times(page):
    return json.loads(page.js("return Module.ccall('ck_take_frame_times', 'string', [], []);"))


def into_level(page, quality, level=1):
    """A fresh page at `quality`, its stored game at `level`, then Play; the level's start time.
    Past level 1 the castle, fire rate and rage are bought up first, as a player who got there
    would have them: the level then lasts past the moments measured."""
    page.load("seed=1&quality=" + quality)
    page.clear_storage()
    if level > 1:
        record = {"Coin": 1000000, "Lvl": level, "selectedWeapon": 0, "selectedTower": 0,
                  "WeaponUnlock": 0, "TowerUnlock": 0, "UnlockTurn": "T", "WeaponPurchased": "0",
                  "TowerPurchased": "0", "unlockAmount": 0}
        page.js("localStorage.setItem(arguments[0], arguments[1]);", web_page.GAME_DATA_KEY,
                json.dumps(record))
    page.load("seed=1&quality=" + quality)
    if level > 1:
        for button in ("UpgradeCastle", "UpgradeFireRate", "UpgradeRage"):
            for _ in range(10):
                page.command({"do": "tap", "button": button})
                time.sleep(0.05)
    page.touch(*page.point_of("Play"))
    return page.wait_for("the level", lambda s: s["playTime"])["time"]


def game_rate(page, seconds, quality):
    """The first seconds of level 1, a finger held where the walkers come."""
    into_level(page, quality)
    page.touch_start(206, 420)
    fps = rate(page, seconds)
    state = page.state()
    times = frame_times(page)
    page.touch_end()
    return fps, state["screen"], len(state["enemies"]), times


class TouchPlayer:
    """Holds a finger on the nearest walker of the ammunition's colour and follows it, a little
    ahead of it on its way to the castle (the shots take time to land); lifts it (flipping the
    colour) when none of that colour is on screen."""

    AHEAD = 0.03  # of the screen's height

    def __init__(self, page):
        self.page, self.held = page, False

    def step(self, state):
        ratio = state["screen"][1] / web_page.PHONE["height"]
        targets = [e for e in state["enemies"] if e["alive"] and e["screen"]
                   and e["colour"] == state["ammo"] and 0 < e["screen"][1] < state["screen"][1]]
        if targets:
            x, y = max(targets, key=lambda e: e["screen"][1])["screen"]
            x, y = x / ratio, y / ratio + self.AHEAD * web_page.PHONE["height"]
            if self.held:
                self.page.touch_move(x, y)
            else:
                self.page.touch_start(x, y)
                self.held = True
        elif self.held:
            self.page.touch_end()
            self.held = False


def level_moment(page, quality, start, end, player):
    """Frames/s of level 3 from `start` to `end` seconds of game time in; with a touch player,
    or the finger held on the sky."""
    began = into_level(page, quality, level=3)
    hand = TouchPlayer(page) if player else None
    if not player:
        page.touch_start(206, 60)
    page.js("window.ckShown = 0; (function count() { ++window.ckShown;"
            " requestAnimationFrame(count); })();")

    def play_until(t):
        state = page.state()
        while state["playTime"] and state["time"] - began < t:
            if hand:
                hand.step(state)
            time.sleep(0.25)
            state = page.state()
        return state
    play_until(start)
    frame_times(page)
    shown, wall = page.js("return window.ckShown;"), time.time()
    state = play_until(end)
    fps = (page.js("return window.ckShown;") - shown) / (time.time() - wall)
    times = frame_times(page)
    if hand is None or hand.held:
        page.touch_end()
    state["measuredTo"] = state["time"] - began
    return fps, state, times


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


def spin(seconds):
    end = time.time() + seconds
    while time.time() < end:
        pass


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=8, help="of each level-start figure")
    parser.add_argument("--loads", type=int, default=3, help="first visits on slow 4G")
    parser.add_argument("--rounds", type=int, default=2, help="of the busy and crowd figures")
    parser.add_argument("--load", type=int, default=0, help="spinning processes beside")
    parser.add_argument("--only", default="visit,start,busy,crowd")
    args = parser.parse_args()
    # Stopped, it still closes its browsers and servers.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("web_phone_figures: stopped"))
    only = set(args.only.split(","))
    if "visit" in only:
        visits = sorted((first_visit() for _ in range(args.loads)), key=lambda v: v[0])
        first, sent = visits[len(visits) // 2]
        total = sum(size for _, size in sent)
        wire = total / SLOW_4G["downloadThroughput"] * 1000
        print("first visit on slow 4G: %d bytes transferred in %d requests; first frame %.0f ms "
              "(median of %d), %.2f x the %.0f ms the bytes alone take at 1.6 Mbit/s"
              % (total, len(sent), first, len(visits), first / wire, wire))
        for name, size in sorted(sent, key=lambda s: -s[1])[:6]:
            print("    %8d  %s" % (size, name.split("/")[-1]))
    spinners = [multiprocessing.Process(target=spin, args=(3600,), daemon=True)
                for _ in range(args.load)]
    for p in spinners:
        p.start()
    try:
        # Each game figure sits between two control figures, and is set against their mean: the
        # machine's speed drifts over a run when it is shared.
        with tempfile.TemporaryDirectory() as d, web_page.Page(pixel_ratio=RATIO) as page:
            before, control_size = control_rate(page, args.seconds, d)
            print("control page: one shader at %dx%d%s" % (
                control_size[0], control_size[1],
                ", %d processes spinning beside" % args.load if args.load else ""))

            def against(what, fps, extra):
                nonlocal before
                after, _ = control_rate(page, args.seconds, d)
                control = (before + after) / 2
                print("%s (%s; load average %.1f on %d cores): %.1f frames/s beside the "
                      "control's %.1f (%.1f, %.1f): %.0f %%"
                      % (what, extra, os.getloadavg()[0], os.cpu_count(), fps, control, before,
                         after, 100 * fps / control), flush=True)
                before = after

            if "start" in only:
                for quality in ("standard", "low", "high"):
                    fps, screen, enemies, times = game_rate(page, args.seconds, quality)
                    against("level 1 start, quality %s" % quality, fps,
                            "%dx%d, density %.2f, %d enemies, %.2f ms in the frame"
                            % (screen[0], screen[1], times["density"], enemies, times["meanMs"]))
            for _ in range(args.rounds):
                for name, start, end, player in (("busy", 25, 35, True), ("crowd", 10, 18, False)):
                    if name not in only:
                        continue
                    fps, state, times = level_moment(page, "standard", start, end, player)
                    walkers = sum(1 for e in state["enemies"] if e["alive"])
                    against("level 3 %s, %d-%.0f s, standard" % (
                                name, start, min(end, state["measuredTo"])), fps,
                            "%s at %dx%d, density %.2f, %d walkers, %.2f ms in the frame"
                            % ("went on" if state["playTime"] else "the level ended",
                               state["screen"][0], state["screen"][1], times["density"],
                               walkers, times["meanMs"]))
    finally:
        for p in spinners:
            p.terminate()
            p.join()


if __name__ == "__main__":
    main()

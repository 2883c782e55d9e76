"""The game's web page in a headless browser, for the browser tests and the page's figures.

A Page starts its own file server on 127.0.0.1 (scripts/web-serve on a free port) and a headless
Chromium through chromium-driver, at a phone's viewport with touch, and stops both when closed.
WebGL2 comes from Chromium's software rasterizer (SwiftShader), so no graphics device is needed.
"""
import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WEB_DIR = os.environ.get("CK_WEB_DIR", os.path.join(ROOT, "build", "web"))
PHONE = {"width": 412, "height": 915}
# Where the castle stands and the coins are written on the portrait layout (as in the window's
# picture tests, at the phone's taller shape): on the menu the castle shows between the last upgrade
# button and Shop.
CASTLE_FOOT = (0.25, 0.76, 0.75, 0.80)
COIN_TEXT = (0.11, 0.018, 0.20, 0.042)
GAME_DATA_KEY = "chromakeep/prefs/GameData"


class Server:
    """scripts/web-serve on a free port of 127.0.0.1, for as long as the object is open."""

    def __init__(self, directory=WEB_DIR):
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "scripts", "web-serve"), directory, "--port", "0",
             "--quiet"], stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if "http://" not in line:
            self.close()
            raise RuntimeError("the page server did not start: " + line)
        self.url = line.split("served at ", 1)[1].split()[0]

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.process.stdout.close()


def chromium_options(profile, extra=()):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    args = ["--headless", "--disable-gpu", "--use-angle=swiftshader",
            "--enable-unsafe-swiftshader", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync", "--disable-quic",
            "--user-data-dir=" + profile,
            "--window-size=%d,%d" % (PHONE["width"], PHONE["height"])]
    if os.geteuid() == 0:
        args.append("--no-sandbox")  # Chromium's sandbox refuses to start as root
    for a in list(args) + list(extra):
        options.add_argument(a)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return options


class Page:
    """The browser, on a phone's viewport with touch; load() opens the game's page."""

    def __init__(self, pixel_ratio=1, extra_args=(), touch=True, directory=WEB_DIR):
        self.server = Server(directory)
        self.closed = False
        # A new profile each time, so no earlier run's storage is seen.
        self.profile = tempfile.mkdtemp(prefix="chromakeep-browser-")
        try:
            self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"),
                                           options=chromium_options(self.profile, extra_args))
        except Exception:
            self.server.close()
            shutil.rmtree(self.profile, ignore_errors=True)
            raise
        self.cdp("Emulation.setDeviceMetricsOverride",
                 {**PHONE, "deviceScaleFactor": pixel_ratio, "mobile": touch})
        if touch:
            self.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def close(self):
        if self.closed:
            return
        self.closed = True
        try:
            self.driver.quit()
        finally:
            self.server.close()
            shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def cdp(self, command, params=None):
        return self.driver.execute_cdp_cmd(command, params or {})

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    # --- loading ---

    def load(self, query="", timeout=60):
        """Opens the page and waits for its first frame (or its problem message)."""
        self.driver.get(self.server.url + ("?" + query if query else ""))
        deadline = time.time() + timeout
        while time.time() < deadline:
            ready, problem = self.js(
                "const c = window.chromakeep || {}; return [!!c.ready, c.problem || null];")
            if ready or problem:
                return problem
            time.sleep(0.05)
        raise AssertionError("the page drew no frame in %d s; log:\n%s" % (timeout, self.log()))

    def wait_until_offline_ready(self, timeout=30):
        """Waits until the service worker controls the page with its build's cache filled."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.js("return !!navigator.serviceWorker.controller;") and self.js(
                    "return caches.has('chromakeep-' + window.chromakeep.build);"):
                return
            time.sleep(0.1)
        raise AssertionError("no service worker in control after %d s; log:\n%s"
                             % (timeout, self.log()))

    def clear_storage(self):
        """Forgets everything the page stored (the page must be open)."""
        self.js("window.localStorage.clear();")

    def log(self):
        return "\n".join(e["message"] for e in self.driver.get_log("browser"))

    # --- the game, through the page's scripting functions ---

    def command(self, command):
        return self.js("return window.chromakeep.command(arguments[0]);", command)

    def command_line(self, line):
        """One scenario line, as text, exactly as `chromakeep script` reads it."""
        return self.js("return JSON.parse(Module.ccall('ck_command', 'string', ['string'], "
                       "[arguments[0]]));", line)

    def state(self):
        return self.command({"do": "state"})

    def point_of(self, name):
        return self.js("return window.chromakeep.pointOf(arguments[0]);", name)

    def wait_for(self, what, predicate, timeout=30):
        deadline = time.time() + timeout
        state = None
        while time.time() < deadline:
            state = self.state()
            if predicate(state):
                return state
            time.sleep(0.05)
        raise AssertionError("%s did not happen in %d s; last state:\n%s"
                             % (what, timeout, json.dumps(state)[:3000]))

    # --- touch, as the browser delivers a finger's ---

    def touch_start(self, x, y):
        self.cdp("Input.dispatchTouchEvent",
                 {"type": "touchStart", "touchPoints": [{"x": x, "y": y, "id": 1}]})

    def touch_move(self, x, y):
        self.cdp("Input.dispatchTouchEvent",
                 {"type": "touchMove", "touchPoints": [{"x": x, "y": y, "id": 1}]})

    def touch_end(self):
        self.cdp("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def touch(self, x, y):
        self.touch_start(x, y)
        self.touch_end()

    # --- the mouse, on a desktop browser ---

    def mouse(self, kind, x, y):
        """kind: mousePressed, mouseMoved or mouseReleased, with the left button."""
        self.cdp("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                              "buttons": 1 if kind != "mouseReleased" else 0,
                                              "clickCount": 1})

    # --- the picture ---

    def pixels(self):
        """The game's picture as [width, height, bytes of RGBA], drawn and read back at once (the
        canvas keeps no picture between frames)."""
        data = self.js("""
            const p = JSON.parse(Module.ccall('ck_take_picture', 'string', [], []));
            if (!p) return null;
            const d = Module.HEAPU8.subarray(p[2], p[2] + p[0] * p[1] * 4);
            let s = '';
            for (let i = 0; i < d.length; i += 8192)
                s += String.fromCharCode.apply(null, d.subarray(i, i + 8192));
            return [p[0], p[1], btoa(s)];""")
        if data is None:
            raise AssertionError("the page has no picture to read")
        return data[0], data[1], base64.b64decode(data[2])

    def screenshot(self, path):
        self.driver.save_screenshot(path)


class Picture:
    """RGBA pixels with the checks the picture tests make."""

    def __init__(self, width, height, rgba):
        self.width, self.height, self.rgba = width, height, rgba

    def pixel(self, x, y):
        i = (y * self.width + x) * 4
        return self.rgba[i], self.rgba[i + 1], self.rgba[i + 2]

    def colours(self, step=97):
        return {tuple(self.rgba[i:i + 3]) for i in range(0, len(self.rgba) - 3, 4 * step)}

    def share(self, box, test):
        """Share of the pixels in box (fractions x0, y0, x1, y1 of the size) that pass test."""
        x0, y0 = int(box[0] * self.width), int(box[1] * self.height)
        x1, y1 = int(box[2] * self.width), int(box[3] * self.height)
        hits = total = 0
        for y in range(y0, y1, 2):
            for x in range(x0, x1, 2):
                total += 1
                hits += 1 if test(self.pixel(x, y)) else 0
        return hits / max(total, 1)


def in_colour(colour, lead):
    if colour == "Red":
        return lambda p: p[0] > p[1] + lead and p[0] > p[2] + lead
    return lambda p: p[2] > p[0] + lead and p[2] > p[1] + lead


def bright(p):
    return p[0] > 200 and p[1] > 200 and p[2] > 200


def run_native_script(lines, screen, seed=1):
    """The same scenario lines through `chromakeep script`; its reply objects."""
    exe = os.environ.get("CK_EXE", os.path.join(ROOT, "build", "default", "chromakeep"))
    out = subprocess.run([exe, "script", "-", "--in-memory", "--seed", str(seed),
                          "--screen", screen], input="".join(l + "\n" for l in lines),
                         capture_output=True, text=True, timeout=300, check=True)
    return [json.loads(l) for l in out.stdout.splitlines()]


def set_hidden_js(hidden):
    """A script that makes the page look hidden (or shown again) and says so, as a phone does."""
    return """
        Object.defineProperty(document, 'hidden', {value: %s, configurable: true});
        Object.defineProperty(document, 'visibilityState', {value: '%s', configurable: true});
        document.dispatchEvent(new Event('visibilitychange'));""" % (
        "true" if hidden else "false", "hidden" if hidden else "visible")


class PageTest(unittest.TestCase):
    """A test with a page of its own, closed after it."""

    def setUp(self):
        self.page = Page()
        self.addCleanup(lambda: self.page.close())

    def fresh(self, query="seed=1"):
        """The page on an empty storage."""
        self.page.load(query)
        self.page.clear_storage()
        problem = self.page.load(query)
        self.assertIsNone(problem)

#!/usr/bin/python3
"""The web page as a phone app: installable, offline, a new build taken whole, full screen and
awake, inside a notch's safe area, a capped pixel density, and files served compressed.

Run one with
    /usr/bin/python3 tests/web/phone_app_test.py PhoneAppTest.test_the_page_is_installable_with_its_own_icons
after `make web`; CTest runs them all after building the page.
"""
import gzip
import hashlib
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_page  # noqa: E402
from web_page import (COIN_TEXT, GAME_DATA_KEY, ROOT, Page, PageTest, Picture,  # noqa: E402
                      bright, set_hidden_js)


class PhoneAppTest(PageTest):
    def test_the_page_is_installable_with_its_own_icons(self):
        self.fresh()
        self.page.wait_until_offline_ready()
        errors = self.page.cdp("Page.getInstallabilityErrors")["installabilityErrors"]
        self.assertEqual(errors, [])
        manifest = self.page.cdp("Page.getAppManifest")
        self.assertEqual(manifest["errors"], [])
        data = json.loads(manifest["data"])
        self.assertEqual((data["display"], data["orientation"]), ("fullscreen", "portrait"))
        # The icons are the sizes they say, and the maskable one keeps its picture inside the
        # middle, on the page's colour at the edge.
        for icon in data["icons"]:
            side = int(icon["sizes"].split("x")[0])
            size = self.icon_size(icon["src"])
            self.assertEqual(size[:2], [side, side], icon["src"])
            if icon["purpose"] == "maskable":
                self.assertEqual(size[2][:3], [29, 35, 48], "the corner is the page's colour")
        for link in ("icon", "apple-touch-icon"):
            href = self.page.js("return document.querySelector('link[rel=\"%s\"]').href;" % link)
            self.assertIsNotNone(self.icon_size(href), link)

    def icon_size(self, src):
        """[width, height, RGBA of pixel (2, 2)] of a picture the page loads, or None."""
        return self.page.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const img = new Image();
            img.onload = () => {
                const c = document.createElement('canvas');
                c.width = img.width; c.height = img.height;
                const g = c.getContext('2d');
                g.drawImage(img, 0, 0);
                done([img.width, img.height, Array.from(g.getImageData(2, 2, 1, 1).data)]);
            };
            img.onerror = () => done(null);
            img.src = arguments[0];""", src)

    def test_after_one_visit_the_game_starts_plays_and_saves_with_the_network_gone(self):
        self.fresh()
        self.page.wait_until_offline_ready()
        record = {"Coin": 100, "Lvl": 1, "selectedWeapon": 0, "selectedTower": 0,
                  "WeaponUnlock": 0, "TowerUnlock": 0, "UnlockTurn": "T", "WeaponPurchased": "0",
                  "TowerPurchased": "0", "unlockAmount": 0}
        self.page.js("localStorage.setItem(arguments[0], arguments[1]);", GAME_DATA_KEY,
                     json.dumps(record))
        self.page.server.close()  # no server: every request now fails but the worker's
        self.assertIsNone(self.page.load("seed=1"))
        pic = Picture(*self.page.pixels())
        self.assertGreater(pic.share(COIN_TEXT, bright), 0.05, "the menu's text is not drawn")
        self.page.touch(*self.page.point_of("UpgradeCastle"))
        after = self.page.wait_for("the purchase", lambda s: s["coins"] < 100, 10)
        self.assertIsNone(self.page.load("seed=1"))
        self.assertEqual(self.page.state()["coins"], after["coins"])
        self.page.touch(*self.page.point_of("Play"))
        self.page.wait_for("the level", lambda s: s["playTime"] and s["time"] > 1)

    def test_after_one_visit_a_network_that_takes_the_request_and_never_answers_holds_nothing_up(self):
        self.fresh()
        self.page.wait_until_offline_ready()
        port = int(self.page.server.url.rsplit(":", 1)[1].strip("/"))
        self.page.server.close()
        with HangingServer(port) as hanging:
            started = time.monotonic()
            # The page's own start is what is waited for; the browser's wait for the page's load
            # event is cut short, since a hanging network may hold that for ever.
            self.page.driver.set_page_load_timeout(10)
            self.assertIsNone(self.page.load("seed=1", timeout=30))
            drawn = time.monotonic() - started
            self.assertGreater(hanging.accepted(), 0, "the browser never asked the network")
        self.assertLess(drawn, 4.0, "the installed game took %.1f s to draw its menu" % drawn)
        self.assertTrue(self.page.state()["panels"]["menu"])
        pic = Picture(*self.page.pixels())
        self.assertGreater(pic.share(COIN_TEXT, bright), 0.05, "the menu's text is not drawn")

    def test_a_new_build_over_the_old_one_is_what_the_page_runs_after_one_reload(self):
        with tempfile.TemporaryDirectory() as site:
            shutil.copytree(web_page.WEB_DIR, site, dirs_exist_ok=True)
            self.page.close()
            self.page = Page(directory=site)
            self.fresh()
            self.page.wait_until_offline_ready()
            old = self.page.js("return window.chromakeep.build;")
            # Another build: one file's content changes, and the page is named after it anew.
            with open(os.path.join(site, "chromakeep.js"), "a") as f:
                f.write("\n// another build\n")
            subprocess.run([sys.executable, os.path.join(ROOT, "scripts", "web-offline"), site,
                            os.path.join(ROOT, "app", "web", "index.html"),
                            os.path.join(ROOT, "app", "web", "service_worker.js")],
                           check=True, capture_output=True)
            self.assertIsNone(self.page.load("seed=1"))
            new = self.page.js("return window.chromakeep.build;")
            self.assertNotEqual(new, old)
            asked = self.page.js("return performance.getEntriesByType('resource')"
                                 ".map(e => e.name).filter(n => n.includes('?v='));")
            self.assertTrue(asked)
            self.assertTrue(all(n.endswith("?v=" + new) for n in asked), asked)
            self.assertTrue(self.page.state()["panels"]["menu"])

    def test_a_new_page_or_font_alone_is_a_new_build_the_installed_game_serves_offline(self):
        # What changes, as the file of the site to compare and how the next build differs. The
        # page is made from its template, so a change to the template alone must rename the build,
        # or the worker's cache under the old name keeps the old page.
        def another_page(site, template):
            with open(template, "a", encoding="utf-8") as f:
                f.write("\n<!-- another page -->\n")
            return "./", os.path.join(site, "index.html")

        def another_font(site, template):
            with open(os.path.join(site, "fonts", "DejaVuSans.ttf"), "ab") as f:
                f.write(b"\0" * 4)
            return "fonts/DejaVuSans.ttf?v=%s", os.path.join(site, "fonts", "DejaVuSans.ttf")

        for what, change in (("the page", another_page), ("a font", another_font)):
            with self.subTest(what), tempfile.TemporaryDirectory() as site, \
                    tempfile.TemporaryDirectory() as sources:
                shutil.copytree(web_page.WEB_DIR, site, dirs_exist_ok=True)
                # The template lies outside the site, as app/web/index.html does.
                template = os.path.join(sources, "index.html")
                shutil.copy(os.path.join(ROOT, "app", "web", "index.html"), template)
                offline = [sys.executable, os.path.join(ROOT, "scripts", "web-offline"), site,
                           template, os.path.join(ROOT, "app", "web", "service_worker.js")]
                # Both builds named by the same script, so that only the change differs.
                subprocess.run(offline, check=True, capture_output=True)
                self.page.close()
                self.page = Page(directory=site)
                self.fresh()
                self.page.wait_until_offline_ready()
                old = self.page.js("return window.chromakeep.build;")
                url, path = change(site, template)
                subprocess.run(offline, check=True, capture_output=True)
                self.assertIsNone(self.page.load("seed=1"))
                new = self.page.js("return window.chromakeep.build;")
                self.assertNotEqual(new, old, "the build kept its name")
                self.wait_until_only_cache_is(new)
                self.page.server.close()
                self.assertIsNone(self.page.load("seed=1"))
                self.assertEqual(self.page.js("return window.chromakeep.build;"), new)
                with open(path, "rb") as f:
                    on_disk = hashlib.sha256(f.read()).hexdigest()
                self.assertEqual(self.served_sha256(url.replace("%s", new)), on_disk,
                                 "the installed game serves an old copy of " + what)

    def wait_until_only_cache_is(self, build, timeout=30):
        """Waits until the new build's worker has filled its cache and dropped the old one's."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.page.driver.execute_async_script(
                    "const done = arguments[arguments.length - 1];"
                    "caches.keys().then(k => done(k.length === 1 && k[0] === arguments[0]));",
                    "chromakeep-" + build):
                return
            time.sleep(0.1)
        raise AssertionError("the build %s never replaced the old one's cache" % build)

    def served_sha256(self, url):
        """SHA-256 (hex) of what the page is given for url, through its service worker."""
        return self.page.driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch(arguments[0]).then(r => r.arrayBuffer()).then(b => crypto.subtle.digest('SHA-256', b))
                .then(d => done(Array.from(new Uint8Array(d))
                    .map(x => x.toString(16).padStart(2, '0')).join('')),
                      e => done('failed: ' + e));""", url)

    def test_the_first_play_asks_for_the_whole_screen_upright_and_a_level_keeps_it_awake(self):
        # The browser's own answers are stubbed: headless Chromium grants neither.
        self.page.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.ckAsked = [];
            Element.prototype.requestFullscreen = function () {
                window.ckAsked.push('fullscreen'); return Promise.resolve(); };
            screen.orientation.lock = function (o) {
                window.ckAsked.push('lock ' + o); return Promise.resolve(); };
            window.ckLocks = 0;
            Object.defineProperty(navigator, 'wakeLock', {value: {request: function () {
                ++window.ckLocks;
                const lock = new EventTarget();
                lock.release = function () { --window.ckLocks;
                    lock.dispatchEvent(new Event('release')); return Promise.resolve(); };
                return Promise.resolve(lock); }}});"""})
        self.fresh()
        locks = lambda: self.page.js("return window.ckLocks;")
        settle = lambda: time.sleep(0.3)
        settle()
        self.assertEqual(locks(), 0, "the menu keeps the screen awake")
        self.page.touch(*self.page.point_of("Play"))
        self.page.wait_for("the level", lambda s: s["playTime"])
        settle()
        self.assertEqual(self.page.js("return window.ckAsked;"), ["fullscreen", "lock portrait"])
        self.assertEqual(locks(), 1)
        self.page.touch(*self.page.point_of("Pause"))
        self.page.wait_for("the pause", lambda s: s["paused"])
        settle()
        self.assertEqual(locks(), 0, "a pause keeps the screen awake")
        self.page.touch(*self.page.point_of("Resume"))
        self.page.wait_for("play again", lambda s: not s["paused"])
        settle()
        self.assertEqual(locks(), 1)
        self.page.js(set_hidden_js(True))
        settle()
        self.assertEqual(locks(), 0, "a hidden page keeps the screen awake")
        self.page.js(set_hidden_js(False))
        settle()
        self.assertEqual(locks(), 1)
        self.assertEqual(len(self.page.js("return window.ckAsked;")), 2, "asked more than once")

    def test_with_a_notch_and_a_home_indicator_no_control_or_label_lies_under_them(self):
        self.page.close()
        self.page = Page(pixel_ratio=2)
        top, bottom = 48, 34
        self.page.cdp("Emulation.setSafeAreaInsetsOverride",
                      {"insets": {"top": top, "bottom": bottom, "left": 0, "right": 0}})
        self.fresh()

        def clear_of_the_insets(where):
            # In a level the density may have stepped down: the size is read with the layout.
            height, rects = self.page.js(
                "return [window.chromakeep.state().screen[1],"
                " JSON.parse(Module.ccall('ck_ui_rects', 'string', [], []))];")
            ratio = height / 915
            self.assertGreater(len(rects), 5, where)
            for name, x, y, w, h in rects:
                if name.startswith("HitNumber"):
                    continue  # a damage number floats over the hit in the field, wherever it is
                self.assertGreaterEqual(y, top * ratio - 0.5, "%s under the notch (%s)"
                                        % (name, where))
                self.assertLessEqual(y + h, height - bottom * ratio + 0.5,
                                     "%s under the home indicator (%s)" % (name, where))

        clear_of_the_insets("menu")
        self.page.touch(*self.page.point_of("Play"))
        self.page.wait_for("the level", lambda s: s["playTime"])
        clear_of_the_insets("level")

    def test_the_quality_caps_the_pixels_of_a_dense_screen_and_is_remembered(self):
        self.page.close()
        self.page = Page(pixel_ratio=2.625)
        self.fresh()
        canvas = ("const c = document.getElementById('canvas');"
                  "const a = c.getContext('webgl2').getContextAttributes();"
                  "return [c.width, c.height, a.antialias, a.preserveDrawingBuffer];")
        for query, want in (("seed=1", [721, 1601, False, False]),
                            ("seed=1&quality=high", [1082, 2402, True, False]),
                            ("seed=1", [1082, 2402, True, False]),
                            ("seed=1&quality=low", [412, 915, False, False]),
                            ("seed=1&quality=best", [412, 915, False, False])):
            self.assertIsNone(self.page.load(query))
            self.assertEqual(self.page.js(canvas), want, query)
            state = self.page.state()
            self.assertEqual(state["screen"], want[:2], query)
        self.assertTrue(any('quality "best" is not' in l for l in state["log"]), state["log"])
        # The picture is drawn at that size and a touch still lands where the finger is.
        pic = Picture(*self.page.pixels())
        self.assertEqual((pic.width, pic.height), (412, 915))
        self.assertGreater(len(pic.colours()), 20)
        self.page.touch(*self.page.point_of("Play"))
        self.page.wait_for("the level", lambda s: s["playTime"])

    def test_slow_frames_in_a_level_step_the_density_down_to_one_pixel_per_css_pixel_and_no_lower(self):
        # Every frame of the page made slow (a busy main thread, as a weak phone has it), from the
        # moment the level starts.
        self.page.close()
        self.page = Page(pixel_ratio=2.625)
        self.page.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.ckSlowMs = 0;
            const frame = window.requestAnimationFrame.bind(window);
            window.requestAnimationFrame = function (callback) {
                return frame(function (t) {
                    const end = performance.now() + window.ckSlowMs;
                    while (performance.now() < end) {}
                    callback(t);
                });
            };"""})
        self.fresh()
        self.assertEqual(self.page.state()["screen"], [721, 1601])
        self.page.touch(*self.page.point_of("Play"))
        self.page.wait_for("the level", lambda s: s["playTime"])
        self.page.js("window.ckSlowMs = 45;")
        state = self.page.wait_for("the density at 1", lambda s: s["screen"] == [412, 915], 30)
        canvas = "const c = document.getElementById('canvas'); return [c.width, c.height];"
        self.assertEqual(self.page.js(canvas), [412, 915])
        time.sleep(2)
        self.assertEqual(self.page.state()["screen"], [412, 915], "below 1 pixel per CSS pixel")
        # The layout follows the new size: a touch on Pause, found at the new density, lands.
        self.page.js("window.ckSlowMs = 0;")
        self.page.touch(*self.page.point_of("Pause"))
        self.page.wait_for("the pause", lambda s: s["paused"], 10)


class HangingServer:
    """Listens on 127.0.0.1:PORT and takes every connection, but never answers one: a phone
    whose network is there and carries nothing."""

    def __init__(self, port):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.socket.bind(("127.0.0.1", port))
        self.socket.listen(64)
        self.socket.settimeout(0.1)
        self.held = []
        self.stopping = threading.Event()
        self.thread = threading.Thread(target=self.take, daemon=True)
        self.thread.start()

    def take(self):
        while not self.stopping.is_set():
            try:
                conn, _ = self.socket.accept()
            except (socket.timeout, OSError):
                continue
            self.held.append(conn)

    def accepted(self):
        return len(self.held)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stopping.set()
        self.thread.join()
        for conn in self.held:
            conn.close()
        self.socket.close()


class PageServerTest(unittest.TestCase):
    def test_files_go_compressed_in_brotli_or_gzip_as_the_browser_takes_them_and_plain_otherwise(self):
        server = web_page.Server()
        self.addCleanup(server.close)
        with open(os.path.join(web_page.WEB_DIR, "chromakeep.wasm"), "rb") as f:
            program = f.read()
        sizes = {}
        for accepts, encoding in (("gzip, deflate, br", "br"), ("gzip, deflate", "gzip"),
                                  ("br;q=0, gzip", "gzip"), ("identity", None)):
            request = urllib.request.Request(server.url + "chromakeep.wasm?v=1",
                                             headers={"Accept-Encoding": accepts})
            with urllib.request.urlopen(request) as r:
                body = r.read()
                self.assertEqual(r.headers["Content-Type"], "application/wasm", accepts)
                self.assertEqual(r.headers["Content-Encoding"], encoding, accepts)
            sizes[encoding] = len(body)
            if encoding == "gzip":
                body = gzip.decompress(body)
            elif encoding == "br":
                body = subprocess.run(["brotli", "-d", "-c"], input=body, capture_output=True,
                                      check=True).stdout
            self.assertEqual(body, program, accepts)
        self.assertLess(sizes["gzip"], len(program) // 2)
        self.assertLess(sizes["br"], sizes["gzip"])

if __name__ == "__main__":
    unittest.main()

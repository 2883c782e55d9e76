#!/usr/bin/python3
"""The game's web page in a real (headless) browser at a phone's viewport with touch.

Each test opens its own browser and page server (see web_page.py). Run one with
    /usr/bin/python3 tests/web/browser_test.py BrowserTest.test_menu_is_drawn
after `make web`; CTest runs them all after building the page. With CK_WEB_SHOTS=DIR the
picture tests also save what the browser showed there (web-menu.png, web-screenshot.png).
"""
import json
import math
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_page  # noqa: E402
from web_page import (CASTLE_FOOT, COIN_TEXT, GAME_DATA_KEY, Page, PageTest, Picture,  # noqa: E402
                      bright, in_colour, set_hidden_js)

HERE = os.path.dirname(os.path.abspath(__file__))


def scenario(name):
    with open(os.path.join(HERE, name)) as f:
        return [line.rstrip("\n") for line in f if line.strip()]


def float_leaves(a, b, path=""):
    """Yields (path, browser value, native value) for every pair of leaves that differ."""
    if isinstance(a, dict) and isinstance(b, dict) and a.keys() == b.keys():
        for k in a:
            yield from float_leaves(a[k], b[k], path + "." + k)
    elif isinstance(a, list) and isinstance(b, list) and len(a) == len(b):
        for i, (x, y) in enumerate(zip(a, b)):
            yield from float_leaves(x, y, "%s[%d]" % (path, i))
    elif a != b:
        yield path, a, b


def compare_replies(test, browser, native, tolerance):
    """Every reply the same; numbers that are not whole may differ by `tolerance` (relative).
    Returns how many numbers differ at all."""
    test.assertEqual(len(browser), len(native))
    differing = 0
    for line, (b, n) in enumerate(zip(browser, native), 1):
        for path, x, y in float_leaves(b, n):
            close = (isinstance(x, (int, float)) and isinstance(y, (int, float))
                     and not isinstance(x, bool) and not isinstance(y, bool)
                     and math.isclose(x, y, rel_tol=tolerance, abs_tol=tolerance))
            test.assertTrue(close, "reply %d differs at %s: browser %r, native %r"
                            % (line, path or "(whole reply)", x, y))
            differing += 1
    return differing


class BrowserTest(PageTest):
    def test_menu_is_drawn_with_the_castle_in_its_colour_and_the_coins(self):
        self.fresh()
        state = self.page.state()
        self.assertTrue(state["panels"]["menu"])
        self.assertEqual(state["screen"], [412, 915])
        self.assertEqual(state["labels"]["coinTXT"]["text"], str(state["coins"]))
        shots = os.environ.get("CK_WEB_SHOTS")
        if shots:
            self.page.screenshot(os.path.join(shots, "web-menu.png"))
        pic = Picture(*self.page.pixels())
        self.assertEqual((pic.width, pic.height), (412, 915))
        self.assertGreater(len(pic.colours()), 20, "a picture of a few flat colours")
        colour = state["castle"]["colour"]
        self.assertGreater(pic.share(CASTLE_FOOT, in_colour(colour, 12)), 0.3, colour)
        self.assertGreater(pic.share(COIN_TEXT, bright), 0.05)

    def test_the_loading_line_shows_the_download_then_goes(self):
        self.page.cdp("Network.enable")
        self.page.cdp("Network.emulateNetworkConditions",
                      {"offline": False, "latency": 20, "downloadThroughput": 250_000,
                       "uploadThroughput": 250_000})
        # The page writes down every text the line shows, so a loaded machine that is slow to
        # ask cannot miss the shares in between.
        self.page.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.__statusSeen = [];
            new MutationObserver(() => {
                const line = document.getElementById('status');
                const text = line ? line.textContent : null;
                const seen = window.__statusSeen;
                if (text !== null && seen[seen.length - 1] !== text) seen.push(text);
            }).observe(document, {subtree: true, childList: true, characterData: true});
        """})
        self.page.driver.get(self.page.server.url + "?seed=1")
        deadline = time.time() + 60
        ready = False
        while time.time() < deadline and not ready:
            ready = self.page.js("return !!(window.chromakeep && window.chromakeep.ready);")
            time.sleep(0.05)
        self.assertTrue(ready)
        seen = self.page.js("return window.__statusSeen;")
        shares = [int(t.split()[-1][:-1]) for t in seen
                  if t.startswith("Loading Chroma Keep… ") and t.endswith("%")]
        self.assertTrue(any(0 < n < 100 for n in shares), seen)
        self.assertEqual(shares, sorted(shares), "the share went back")
        # Every file the game needs was counted: the program, its runtime and the fonts.
        files = ["chromakeep.js", "chromakeep.wasm", "fonts/DejaVuSans.ttf",
                 "fonts/DejaVuSans-Bold.ttf"]
        total = sum(os.path.getsize(os.path.join(web_page.WEB_DIR, f)) for f in files)
        self.assertEqual(self.page.js("return [window.chromakeep.loadedBytes,"
                                      " window.chromakeep.loadTotal];"), [total, total])
        # (offsetParent is null for any fixed element, so the style is what says it went.)
        self.assertEqual(self.page.js(
            "return getComputedStyle(document.getElementById('status')).display;"), "none")

    def test_touch_play_then_a_held_touch_on_a_walker_kills_and_a_release_flips_the_ammo(self):
        self.fresh()
        play = self.page.point_of("Play")
        self.assertIsNotNone(play)
        self.page.touch(*play)
        state = self.page.wait_for("the level", lambda s: s["playTime"])
        # Hold on the nearest walker of the ammunition colour, following it as it comes.
        deadline = time.time() + 90
        held = False
        while time.time() < deadline and state["counts"]["enemyKilled"] == 0:
            targets = [e for e in state["enemies"] if e["alive"] and e["screen"]
                       and e["colour"] == state["ammo"] and 0 < e["screen"][1] < 915]
            if targets:
                target = max(targets, key=lambda e: e["screen"][1])
                x, y = target["screen"]
                if held:
                    self.page.touch_move(x, y)
                else:
                    self.page.touch_start(x, y)
                    held = True
            time.sleep(0.1)
            state = self.page.state()
        self.assertGreater(state["counts"]["enemyKilled"], 0, "no kill after 90 s of holding")
        self.assertTrue(held)
        ammo = state["ammo"]
        self.page.touch_end()
        state = self.page.wait_for("the ammunition flip", lambda s: s["ammo"] != ammo, 10)
        self.assertTrue(state["playTime"])
        shots = os.environ.get("CK_WEB_SHOTS")
        if shots:
            self.page.screenshot(os.path.join(shots, "web-screenshot.png"))

    def test_a_purchase_is_kept_over_a_reload(self):
        self.fresh()
        # A player with 100 coins and nothing bought yet.
        record = {"Coin": 100, "Lvl": 1, "selectedWeapon": 0, "selectedTower": 0,
                  "WeaponUnlock": 0, "TowerUnlock": 0, "UnlockTurn": "T", "WeaponPurchased": "0",
                  "TowerPurchased": "0", "unlockAmount": 0}
        self.page.js("localStorage.setItem(arguments[0], arguments[1]);", GAME_DATA_KEY,
                     json.dumps(record))
        self.page.load("seed=1")
        before = self.page.state()
        self.assertEqual(before["coins"], 100)
        self.page.touch(*self.page.point_of("UpgradeCastle"))
        after = self.page.wait_for("the purchase", lambda s: s["coins"] < 100, 10)
        price = int(before["labels"]["UpgradeCastlePrice"]["text"])
        self.assertEqual(after["coins"], 100 - price)
        self.assertEqual(after["tracks"][1]["level"], before["tracks"][1]["level"] + 1)
        # Straight after the purchase, as a player closing the tab would.
        self.page.load("seed=1")
        reloaded = self.page.state()
        self.assertEqual(reloaded["coins"], after["coins"])
        self.assertEqual(reloaded["tracks"], after["tracks"])
        self.assertEqual(reloaded["labels"]["UpgradeCastleLevel"],
                         after["labels"]["UpgradeCastleLevel"])

    def test_a_corrupted_stored_record_starts_the_page_on_defaults(self):
        self.fresh()
        default = self.page.state()
        self.page.js("localStorage.setItem(arguments[0], '{\"Coin\": 5000, broken');",
                     GAME_DATA_KEY)
        self.assertIsNone(self.page.load("seed=1"))
        state = self.page.state()
        self.assertTrue(state["panels"]["menu"])
        self.assertEqual(state["coins"], default["coins"])
        self.assertEqual(state["tracks"], default["tracks"])
        self.assertTrue(any("cannot be read" in line for line in state["log"]), state["log"])
        # The text that could not be read is kept beside the fresh record.
        kept = self.page.js("return localStorage.getItem(arguments[0]);",
                            GAME_DATA_KEY + ".unreadable")
        self.assertEqual(kept, '{"Coin": 5000, broken')

    def run_scenario(self, name):
        lines = scenario(name)
        native = web_page.run_native_script(lines, "412x915")
        self.fresh("scripted=1&seed=1")
        browser = [self.page.command_line(line) for line in lines]
        return browser, native

    def test_a_scripted_menu_purchase_and_shop_scenario_gives_the_same_state_as_the_script_runner(self):
        browser, native = self.run_scenario("menu_shop.jsonl")
        differing = compare_replies(self, browser, native, 1e-3)
        print("menu_shop.jsonl: %d numbers differ from chromakeep script" % differing)
        self.assertEqual(browser[-1], native[-1], "the stored settings differ")

    def test_a_scripted_level_ends_with_the_same_result_as_the_script_runner(self):
        browser, native = self.run_scenario("level.jsonl")
        differing = compare_replies(self, browser, native, 1e-3)
        print("level.jsonl: %d numbers differ from chromakeep script" % differing)
        end_b, end_n = browser[-1], native[-1]
        self.assertTrue(end_b["panels"]["result"])
        for key in ("coins", "counts", "panels", "tracks", "labels", "level"):
            self.assertEqual(end_b[key], end_n[key], key)

    def test_a_hidden_page_stops_the_frame_loop_and_goes_on_when_shown(self):
        self.fresh()

        def set_hidden(hidden):
            self.page.js(set_hidden_js(hidden))

        set_hidden(True)
        frame = self.page.state()["frame"]
        time.sleep(1.0)
        self.assertEqual(self.page.state()["frame"], frame)
        self.assertEqual(self.page.js("return Module.ckAudio ? Module.ckAudio.hidden : null;"),
                         True)
        set_hidden(False)
        self.page.wait_for("frames again", lambda s: s["frame"] > frame + 5, 10)

    def test_a_hold_ended_by_lost_focus_or_a_hidden_page_is_cancelled_and_flips_nothing(self):
        self.fresh()
        self.page.touch(*self.page.point_of("Play"))
        self.page.wait_for("the level", lambda s: s["playTime"])
        for away, back in (("window.dispatchEvent(new FocusEvent('blur'));",
                            "window.dispatchEvent(new FocusEvent('focus'));"),
                           (set_hidden_js(True), set_hidden_js(False))):
            ammo = self.page.state()["ammo"]
            self.page.touch_start(206, 400)
            self.page.wait_for("shooting", lambda s: s["weapon"]["shooting"], 10)
            self.page.js(away)
            state = self.page.state()
            time.sleep(0.5)
            self.assertEqual(self.page.state()["frame"], state["frame"], away)
            self.page.js(back)
            state = self.page.wait_for("frames again", lambda s: s["frame"] > state["frame"] + 5, 10)
            self.assertFalse(state["weapon"]["shooting"], "the shot stuck on over " + away)
            self.assertEqual(state["ammo"], ammo, "the hold taken away flipped the colour: " + away)
            # The finger lifted while away: its end is no release either.
            self.page.touch_end()
            time.sleep(0.2)
            self.assertEqual(self.page.state()["ammo"], ammo)

    def test_the_first_touch_starts_the_sound_where_the_browser_wants_a_gesture(self):
        self.page.close()
        self.page = Page(extra_args=["--autoplay-policy=document-user-activation-required"])
        self.fresh()
        audio = "return Module.ckAudio.ctx.state;"
        self.assertEqual(self.page.js(audio), "suspended")
        # Chromium lets a page start sound only once a touch has ended.
        self.page.touch_start(206, 500)
        time.sleep(0.2)
        self.assertEqual(self.page.js(audio), "suspended")
        self.page.touch_end()
        deadline = time.time() + 5
        while time.time() < deadline and self.page.js(audio) != "running":
            time.sleep(0.05)
        self.assertEqual(self.page.js(audio), "running")

    def test_a_lost_webgl_context_holds_the_game_and_a_restored_one_draws_it_on(self):
        self.fresh()
        self.page.touch(*self.page.point_of("Play"))
        self.page.wait_for("the level", lambda s: s["playTime"] and s["time"] > 1)
        self.page.log()  # what the browser said so far is not the restore's
        self.page.js("window.ckLoss = document.getElementById('canvas').getContext('webgl2')"
                     ".getExtension('WEBGL_lose_context'); window.ckLoss.loseContext();")
        status = "const e = document.getElementById('status');" \
                 " return [e.textContent, getComputedStyle(e).display !== 'none'];"
        deadline = time.time() + 5
        while time.time() < deadline and self.page.js(status) != ["Restoring the picture…", True]:
            time.sleep(0.05)
        self.assertEqual(self.page.js(status), ["Restoring the picture…", True])
        lost = self.page.state()
        time.sleep(1.5)
        held = self.page.state()
        self.assertEqual((held["frame"], held["time"]), (lost["frame"], lost["time"]))
        self.page.js("window.ckLoss.restoreContext();")
        state = self.page.wait_for("frames again", lambda s: s["frame"] > lost["frame"] + 10, 10)
        self.assertFalse(self.page.js(status)[1], "the line stayed up")
        self.assertTrue(state["playTime"])
        self.assertLess(state["time"] - lost["time"], 1.0, "the time away was played")
        pic = Picture(*self.page.pixels())
        self.assertGreater(len(pic.colours()), 20, "a picture of a few flat colours")
        self.assertGreater(pic.share(CASTLE_FOOT, in_colour(state["castle"]["colour"], 12)), 0.3)
        # The lost context's objects went with it: nothing of the old picture is deleted again,
        # so the browser has no GL complaint to make.
        warnings = [line for line in self.page.log().splitlines() if "WebGL: " in line]
        self.assertEqual(warnings, [], "%d GL warnings over the restore" % len(warnings))

    def boss_hits(self, vibration):
        """A scripted level 1 up to the boss's first hits, with the vibration switch as given;
        the boss's health at each step, and the pulses the page asked the phone for."""
        self.page.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.ckVibrations = [];
            navigator.vibrate = function (p) { window.ckVibrations.push(p); return true; };"""})
        self.fresh("scripted=1&seed=1")
        cmd = self.page.command
        cmd({"do": "frames", "n": 1})
        if not vibration:
            for button in ("Settings", "VibrationToggle", "SettingsBack"):
                self.assertEqual(cmd({"do": "tap", "button": button}), {"ok": True}, button)
                cmd({"do": "frames", "n": 1})
        # In one go inside the page, so the browser's drawing does not pace the steps: into the
        # level with a held finger, on to the boss, then after it until it is gone.
        trace = self.page.js("""
            const cmd = window.chromakeep.command;
            cmd({do: "tap", button: "Play"});
            cmd({do: "seconds", t: 2});
            cmd({do: "press", world: [0, 1, 5]});
            for (let i = 0; i < 300 && !cmd({do: "state"}).level.bossGenerated; ++i)
                cmd({do: "frames", n: 10});
            const trace = [];
            for (let i = 0; i < 120; ++i) {
                const boss = cmd({do: "state"}).enemies.find(e => e.boss && e.alive && e.screen);
                if (!boss) break;
                trace.push(boss.hp);
                cmd({do: "move", at: boss.screen});
                cmd({do: "frames", n: 3});
            }
            return trace;""")
        self.assertTrue(trace, "no boss came")
        return trace, self.page.js("return window.ckVibrations;")

    def test_a_boss_hit_vibrates_the_phone_unless_the_switch_is_off(self):
        on_trace, on_pulses = self.boss_hits(vibration=True)
        self.assertGreater(len(on_pulses), 0, "no vibration in %r" % on_trace)
        self.assertTrue(all(isinstance(p, int) and 0 < p <= 100 for p in on_pulses), on_pulses)
        self.page.close()
        self.page = Page()
        off_trace, off_pulses = self.boss_hits(vibration=False)
        self.assertEqual(off_pulses, [])
        self.assertEqual(off_trace, on_trace, "the switch changed the game")

    def test_a_page_that_may_not_use_storage_still_starts_and_says_so(self):
        self.page.cdp("Page.addScriptToEvaluateOnNewDocument", {"source": """
            Object.defineProperty(window, 'localStorage', {get() {
                throw new DOMException('storage is blocked', 'SecurityError'); }});"""})
        self.assertIsNone(self.page.load("seed=1"))
        state = self.page.state()
        self.assertTrue(state["panels"]["menu"])
        self.assertTrue(any("kept in memory for this visit" in line for line in state["log"]),
                        state["log"])


    def test_an_ad_key_in_the_address_turns_ads_on_and_is_never_shown_or_logged(self):
        key = "0123456789abcdef" * 3
        self.fresh("seed=1")
        self.assertIn("Ads are off: no advertising application key was given",
                      self.page.state()["log"])
        self.assertIsNone(self.page.load("seed=1&ad-key=" + key))
        state = self.page.state()
        self.assertFalse(any(line.startswith("Ads are off") for line in state["log"]), state["log"])
        self.assertEqual(self.page.js("return window.location.search;"), "?seed=1")
        seen = (json.dumps(state) + self.page.log() + json.dumps(self.page.command({"do": "prefs"}))
                + self.page.js("return document.documentElement.outerHTML + document.title;"))
        self.assertNotIn(key, seen)

    def test_an_unchanged_menu_is_not_drawn_again_until_a_touch_changes_it(self):
        self.fresh()
        frames = lambda: json.loads(self.page.js(
            "return Module.ccall('ck_take_frame_times', 'string', [], []);"))
        shown = lambda: self.page.cdp("Page.captureScreenshot", {"format": "png"})["data"]
        self.page.pixels()  # one frame drawn now, which the page then shows
        time.sleep(0.3)
        before, began = shown(), self.page.state()["time"]
        frames()
        time.sleep(1.5)
        idle = frames()
        # The game went on every frame; none of them drew, and the picture stayed on the page.
        self.assertGreater(idle["frames"], 20, idle)
        self.assertEqual(idle["drawn"], 0, idle)
        self.assertGreater(self.page.state()["time"], began + 1)
        self.assertEqual(shown(), before, "the menu's picture went while nothing was drawn")
        # A touch that opens the settings draws them, and the menu is still again after.
        self.page.touch(*self.page.point_of("Settings"))
        self.page.wait_for("the settings", lambda s: s["panels"]["settings"], 10)
        time.sleep(0.3)
        self.assertGreater(frames()["drawn"], 0)
        self.assertNotEqual(shown(), before)
        time.sleep(1)
        self.assertEqual(frames()["drawn"], 0)

    def test_the_page_draws_at_the_device_pixel_ratio(self):
        self.page.close()
        self.page = Page(pixel_ratio=2)
        self.fresh("seed=1&quality=high")  # no cap below the device's ratio
        state = self.page.state()
        self.assertEqual(state["screen"], [824, 1830])
        self.assertEqual(self.page.js("const c = document.getElementById('canvas');"
                                      "return [c.width, c.height, c.clientWidth];"),
                         [824, 1830, 412])
        # A touch lands where the finger is: Play, found in CSS pixels, starts the level.
        self.page.touch(*self.page.point_of("Play"))
        self.page.wait_for("the level", lambda s: s["playTime"])

class DesktopMouseTest(unittest.TestCase):
    def test_the_mouse_plays_as_a_finger_does(self):
        with Page(touch=False) as page:
            page.load("seed=1")
            page.clear_storage()
            page.load("seed=1")
            x, y = page.point_of("Play")
            page.mouse("mousePressed", x, y)
            page.mouse("mouseReleased", x, y)
            page.wait_for("the level", lambda s: s["playTime"])
            page.mouse("mousePressed", 206, 400)
            page.mouse("mouseMoved", 220, 380)
            state = page.wait_for("shooting", lambda s: s["weapon"]["shooting"], 10)
            ammo = state["ammo"]
            page.mouse("mouseReleased", 220, 380)
            state = page.wait_for("the ammunition flip", lambda s: s["ammo"] != ammo, 10)
            self.assertFalse(state["weapon"]["shooting"])


class NoWebGL2Test(unittest.TestCase):
    def test_a_browser_without_webgl2_gets_a_clear_message(self):
        with Page(extra_args=["--disable-webgl", "--disable-3d-apis"]) as page:
            problem = page.load()
            self.assertIsNotNone(problem)
            self.assertIn("WebGL2", problem)
            shown = page.js("return document.getElementById('status').textContent;")
            self.assertEqual(shown, problem)


if __name__ == "__main__":
    unittest.main(verbosity=2)

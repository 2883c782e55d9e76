#!/usr/bin/env python3
"""Makes the before/after pictures of docs/screens/: every screen at three screen shapes.

    xvfb-run -a -s "-screen 0 1280x1024x24" docs/screens/pictures.py ./build/default/chromakeep after

Each picture is a scripted session drawn in the window (`chromakeep play --script`), seed 1, on a
phone held upright (412 x 915), the smallest phone (360 x 640) and a phone on its side (915 x 412),
named docs/screens/{screen}-{W}x{H}-{tag}.png. The unlock picture starts from a saved game whose
unlock bar is nearly full, so the level's end completes it; the boss picture from a castle strong
enough to stand until the boss comes.
"""
import json
import os
import subprocess
import sys
import tempfile

SIZES = ["412x915", "360x640", "915x412"]


def tap(name):
    return {"do": "tap", "button": name}


SCREENS = {
    "menu": [{"do": "frames", "n": 2}],
    "settings": [tap("Settings"), {"do": "frames", "n": 2}],
    "shop-weapons": [tap("Shop"), {"do": "frames", "n": 3}],
    "shop-castles": [tap("Shop"), tap("Wepons"), {"do": "frames", "n": 3}],
    "message": [tap("UpgradeFireRate"), {"do": "frames", "n": 2}],
    "level": [tap("Play"), {"do": "seconds", "t": 3}],
    "boss": [tap("Play"), {"do": "seconds", "t": 22.6}],
    "pause": [tap("Play"), {"do": "seconds", "t": 2}, tap("Pause"), {"do": "frames", "n": 2}],
    "result": [tap("Play"), {"do": "until", "panel": "result", "max_seconds": 120},
               {"do": "seconds", "t": 1}],
    "result-unlock": [tap("Play"), {"do": "until", "panel": "result", "max_seconds": 120},
                      {"do": "seconds", "t": 1.5}],
}
NEARLY_UNLOCKED = json.dumps({"unlockAmount": 0.96})
# A castle at the top of its track holds out until the boss comes, with nobody shooting.
STRONG_CASTLE = json.dumps({"fieldName": "TowerHP", "maxLevel": 10, "currentLevel": 10,
                            "step": 0.2, "unitPrice": 0})
RECORDS = {"result-unlock": ("GameData", NEARLY_UNLOCKED), "boss": ("UpdateInfo1", STRONG_CASTLE)}


def picture(binary, screen, size, tag, record, commands):
    """Draws `commands` at `size` into docs/screens/{screen}-{size}-{tag}.png, from a saved game
    holding `record` (a key and its value) when one is given."""
    out = f"docs/screens/{screen}-{size}-{tag}.png"
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", LIBGL_ALWAYS_SOFTWARE="1")
    with tempfile.TemporaryDirectory() as data:
        if record:
            subprocess.run([binary, "prefs", "set", record[0], record[1], "--data-dir", data],
                           check=True, stdout=subprocess.DEVNULL)
        script = os.path.join(data, "run.jsonl")
        with open(script, "w") as f:
            f.write("".join(json.dumps(c) + "\n" for c in commands))
        done = subprocess.run([binary, "play", "--data-dir", data, "--seed", "1", "--screen", size,
                               "--script", script, "--frames", "2", "--screenshot", out],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    if done.returncode != 0:
        sys.exit(f"{binary} failed on {screen} at {size}")
    print(out, flush=True)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    binary, tag = sys.argv[1], sys.argv[2]
    for screen, commands in SCREENS.items():
        for size in SIZES:
            picture(binary, screen, size, tag, RECORDS.get(screen), commands)


if __name__ == "__main__":
    main()

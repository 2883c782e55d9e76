#!/usr/bin/env python3
"""Makes the before/after pictures of docs/screens/ for the screens that explain a loss, the
upgrades and the shop, and a level on a phone on its side.

    xvfb-run -a -s "-screen 0 1280x1024x24" docs/screens/teaching_pictures.py \
        ./build/default/chromakeep after

Each is a scripted session drawn in the window (seed 1), as pictures.py draws the others, named
docs/screens/{screen}-{W}x{H}-{tag}.png. The loss is level 6 with nobody shooting; the refused purchase is a fire-rate level the coins do not reach; the shop's
unlock bar stands at 42 %.
"""
import json
import sys

from pictures import picture, tap

LEVEL6 = json.dumps({"Lvl": 6, "Coin": 300})
SCREENS = {
    "loss": (["412x915", "915x412"], ("GameData", LEVEL6),
             [tap("Play"), {"do": "until", "panel": "result", "max_seconds": 120},
              {"do": "seconds", "t": 1}]),
    "upgrades": (["412x915", "915x412"], ("GameData", LEVEL6), [{"do": "frames", "n": 2}]),
    "refused": (["412x915", "915x412"], None, [tap("UpgradeFireRate"), {"do": "frames", "n": 2}]),
    "shop-cards": (["412x915", "915x412"], ("GameData", json.dumps({"unlockAmount": 0.42})),
                   [tap("Shop"), tap("Wepons"), {"do": "frames", "n": 3}]),
    "side-level": (["915x412"], None, [tap("Play"), {"do": "seconds", "t": 6}]),
}


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    binary, tag = sys.argv[1], sys.argv[2]
    for screen, (sizes, record, commands) in SCREENS.items():
        for size in sizes:
            picture(binary, screen, size, tag, record, commands)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Makes the before/after pictures of docs/feel/ with a build of chromakeep.

    xvfb-run -a -s "-screen 0 1280x1024x24" docs/feel/pictures.py ./build/default/chromakeep after
    xvfb-run -a -s "-screen 0 1280x1024x24" docs/feel/pictures.py ./build/default/chromakeep after \
        'docs/{tag}-{name}.png' 540x960 711x400

The optional third argument names the pictures ({name} and {tag} filled in); each further one is
a window size, and sizes after the first add "-WxH" to the name.

The menu and the level are the README's scripted sessions; rage mode and the result screen come
from a small player that talks to a headless `chromakeep script -`, one state at a time, and whose
commands are then drawn in the window with `chromakeep play --script`: it
aims a little ahead of the nearest enemy of the ammunition's colour that stands clear of the
other colour, and lets go (flipping the colour) when there is none. The game plays the same with
and without its cues, so every build reaches rage mode and the win at the same moments.
"""
import json
import os
import subprocess
import sys

DEFAULT_PATTERN = "docs/feel/{name}-{tag}.png"


def run(binary, name, tag, script_lines=None, player=None, pattern=DEFAULT_PATTERN,
        screen="540x960"):
    """Draws the scenario (fixed lines, or what `player` decides against a headless run of the
    same game) in the window and keeps the last frame."""
    lines = list(script_lines or [])
    if player:
        p = subprocess.Popen([binary, "script", "-", "--in-memory", "--seed", "1", "--screen",
                              screen], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True)

        def ask(command):
            lines.append(json.dumps(command))
            p.stdin.write(lines[-1] + "\n")
            p.stdin.flush()
            return json.loads(p.stdout.readline())

        player(ask)
        p.stdin.close()
        p.wait()
    script = f"/tmp/chromakeep-{name}-{tag}.jsonl"
    with open(script, "w") as f:
        f.write("\n".join(lines) + "\n")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", LIBGL_ALWAYS_SOFTWARE="1")
    done = subprocess.run([binary, "play", "--in-memory", "--seed", "1", "--screen", screen,
                           "--script", script, "--frames", "2", "--screenshot",
                           pattern.format(name=name, tag=tag)],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    os.remove(script)
    if done.returncode != 0:
        sys.exit(f"{binary} failed on {name}")


def aiming(until_rage):
    def player(ask):
        ask({"do": "tap", "button": "Play"})
        held = False
        for _ in range(400):
            s = ask({"do": "state"})
            if s["panels"]["result"]:
                return
            if until_rage and s["rage"]["active"]:
                ask({"do": "seconds", "t": 0.3})
                return
            alive = [e for e in s["enemies"] if e["alive"]]

            def clear(e):
                return all(abs(o["pos"][0] - e["pos"][0]) + abs(o["pos"][2] - e["pos"][2]) > 3
                           for o in alive if o["colour"] != e["colour"])

            mine = [e for e in alive if e["colour"] == s["ammo"] and clear(e)]
            if mine:
                x, _, z = min(mine, key=lambda e: e["pos"][2])["pos"]
                ask({"do": "move" if held else "press", "world": [x, 0, z - 3.5]})
                held = True
            elif held:
                ask({"do": "release"})
                held = False
            ask({"do": "seconds", "t": 0.1})
    return player


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    binary, tag = sys.argv[1], sys.argv[2]
    pattern = sys.argv[3] if len(sys.argv) > 3 else DEFAULT_PATTERN
    screens = sys.argv[4:] or ["540x960"]
    with open("docs/screenshot.jsonl") as f:
        level = f.read().splitlines()
    for i, screen in enumerate(screens):
        named = pattern if i == 0 else pattern.replace("{name}", "{name}-" + screen)
        kw = dict(pattern=named, screen=screen)
        run(binary, "menu", tag, ['{"do":"frames","n":2}'], **kw)
        run(binary, "level", tag, level, **kw)
        run(binary, "rage", tag, player=aiming(True), **kw)
        run(binary, "result", tag, player=aiming(False), **kw)


if __name__ == "__main__":
    main()

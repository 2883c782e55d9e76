#!/usr/bin/python3
"""Lighthouse's four scores of the web page (mobile: performance, accessibility, best practices,
SEO), each run beside a control page measured in the same run the same way.

    make web && /usr/bin/python3 bench/web_lighthouse.py [--runs N]

Lighthouse is npm's, at the version scripts/install-deps pins (`scripts/install-deps --lighthouse`
installs it and says where); it drives Debian's Chromium, headless, with SwiftShader's software
WebGL2, and throttles as for a mid-range phone on slow 4G (its default, simulated). Two controls
are measured in each run: a plain page of text with a title, a description and an icon, which
every audit can pass, and the same page drawing one full-screen shader every frame (the phone
bench's control): what the second misses of the first is what drawing every frame costs on this
machine's software WebGL, whatever the page draws.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))
import web_page  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_phone_figures  # noqa: E402

CATEGORIES = ("performance", "accessibility", "best-practices", "seo")
FIGURES = ("first-contentful-paint", "largest-contentful-paint", "total-blocking-time",
           "bootup-time", "max-potential-fid")

CONTROL = """<!doctype html><html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="description" content="A plain page that Lighthouse's audits measure beside the game.">
<title>Control page</title><link rel="icon" href="data:,"></head>
<body><h1>Control page</h1><p>Text, and nothing to load or run.</p></body></html>
"""


def shader_control():
    """The phone bench's one-shader page, with the plain control's title and description."""
    head = ('<html lang="en"><head><meta charset="utf-8"><title>Control page</title>'
            '<meta name="description" content="A page drawing one shader, beside the game.">'
            '<link rel="icon" href="data:,">')
    page = web_phone_figures.CONTROL.replace("<html><head>", head, 1)
    return page.replace('content="width=device-width"', 'content="width=device-width, '
                        'initial-scale=1"', 1)


def lighthouse_command():
    out = subprocess.run([os.path.join(ROOT, "scripts", "install-deps"), "--lighthouse"],
                         check=True, capture_output=True, text=True).stdout
    return out.strip().splitlines()[-1]


def audit(command, url):
    """Lighthouse's report of one mobile run on a fresh profile, as a dict."""
    flags = ["--headless=new", "--disable-gpu", "--use-angle=swiftshader",
             "--enable-unsafe-swiftshader", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--disable-quic"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")  # Chromium's sandbox refuses to start as root
    env = dict(os.environ, CHROME_PATH="/usr/bin/chromium")
    run = subprocess.run([command, url, "--output=json", "--output-path=stdout", "--quiet",
                          "--only-categories=" + ",".join(CATEGORIES),
                          "--chrome-flags=" + " ".join(flags)],
                         capture_output=True, text=True, env=env, timeout=600)
    if run.returncode != 0:
        raise SystemExit("lighthouse failed on %s:\n%s" % (url, run.stderr[-3000:]))
    return json.loads(run.stdout)


def scores(report):
    return [round(100 * (report["categories"][c]["score"] or 0)) for c in CATEGORIES]


def failed(report):
    """The audits of the four categories that did not pass, with what they said."""
    out = []
    for c in CATEGORIES:
        for ref in report["categories"][c]["auditRefs"]:
            a = report["audits"][ref["id"]]
            if ref["weight"] > 0 and a["score"] is not None and a["score"] < 0.9:
                out.append("%s/%s %.2f %s" % (c, ref["id"], a["score"],
                                              a.get("displayValue", "")))
    return out


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    command = lighthouse_command()
    version = subprocess.run([command, "--version"], capture_output=True, text=True).stdout
    print("lighthouse %s, mobile; scores as performance / accessibility / best practices / SEO"
          % version.strip())
    with tempfile.TemporaryDirectory() as plain_dir, tempfile.TemporaryDirectory() as shader_dir:
        for folder, text in ((plain_dir, CONTROL), (shader_dir, shader_control())):
            with open(os.path.join(folder, "index.html"), "w") as f:
                f.write(text)
        servers = [web_page.Server(), web_page.Server(plain_dir), web_page.Server(shader_dir)]
        try:
            for run in range(1, args.runs + 1):
                game, plain, shader = (audit(command, s.url + ("?seed=1" if i == 0 else ""))
                                       for i, s in enumerate(servers))
                print("run %d: game %s beside the plain control's %s and the shader control's %s"
                      % (run, " / ".join(map(str, scores(game))),
                         " / ".join(map(str, scores(plain))),
                         " / ".join(map(str, scores(shader)))), flush=True)
                for name, report in (("game", game), ("shader control", shader)):
                    print("    %s: %s" % (name, ", ".join(
                        "%s %s" % (k, report["audits"][k].get("displayValue", "-"))
                        for k in FIGURES if k in report["audits"])))
                for line in failed(game):
                    print("    game below 0.9: %s" % line)
        finally:
            for s in servers:
                s.close()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Lighthouse's four scores of the web page (mobile: performance, accessibility, best practices,
SEO), each run beside a control page measured in the same run the same way.

    make web && /usr/bin/python3 bench/web_lighthouse.py [--runs N]

Lighthouse is npm's, at the version scripts/install-deps pins (`scripts/install-deps --lighthouse`
installs it and says where); it drives Debian's Chromium, headless, with SwiftShader's software
WebGL2, and throttles as for a mid-range phone on slow 4G (its default, simulated). The control is
a plain page of text with a title, a description and an icon, which every audit can pass: what it
misses of 100 is this machine's, not the game's.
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

CATEGORIES = ("performance", "accessibility", "best-practices", "seo")
FIGURES = ("first-contentful-paint", "largest-contentful-paint", "total-blocking-time",
           "bootup-time", "max-potential-fid")

CONTROL = """<!doctype html><html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="description" content="A plain page that Lighthouse's audits measure beside the game.">
<title>Control page</title><link rel="icon" href="data:,"></head>
<body><h1>Control page</h1><p>Text, and nothing to load or run.</p></body></html>
"""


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
    with tempfile.TemporaryDirectory() as control_dir:
        with open(os.path.join(control_dir, "index.html"), "w") as f:
            f.write(CONTROL)
        game, control = web_page.Server(), web_page.Server(control_dir)
        try:
            for run in range(1, args.runs + 1):
                report = audit(command, game.url + "?seed=1")
                peer = audit(command, control.url)
                figures = ", ".join("%s %s" % (k, report["audits"][k].get("displayValue", "-"))
                                    for k in FIGURES if k in report["audits"])
                print("run %d: game %s beside the control's %s" % (
                    run, " / ".join(map(str, scores(report))),
                    " / ".join(map(str, scores(peer)))))
                print("    %s" % figures)
                for line in failed(report):
                    print("    below 0.9: %s" % line)
        finally:
            game.close()
            control.close()


if __name__ == "__main__":
    main()

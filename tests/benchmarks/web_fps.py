"""The scene page's figures in headless Chromium (WebGL2 on SwiftShader): frames per second at
1024x768 drawn and presented back to back (a browser without its frame-rate limit) beside a bare
WebGL2 clear-and-present loop in the same browser, in alternating rounds, and the median of the
rounds' ratios; the scene module's size compressed; the time from asking for the page to its
first frame on a local server, in a browser just started (its graphics not yet up) and in one
that has drawn before (no cache), with the moment the module was asked for; and in browsers just
started, the page's thread's longest task and its tasks over 50 ms summed, with the scene in a
worker and on the page's thread (as in a browser without an OffscreenCanvas for a worker), side
by side. Prints figures; asserts nothing.
  web_fps.py SITE_FOLDER [SECONDS] [ROUNDS]"""

import glob
import gzip
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from browser import NO_WORKER_CANVAS, chromium, static_server  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE_BUDGET = 200 * 1024
ROUNDS = 5
FIRST_FRAME = "document.documentElement.dataset.firstFrameMs"
MODULE_ASKED = ("Math.round(performance.getEntriesByType('resource')"
                ".find(e => e.name.endsWith('velmora_scene.wasm')).startTime)")


def bench_fps(page, url, seconds):
    page.open(url, 1024, 768)
    return float(page.wait_for("document.documentElement.dataset.benchFps", seconds + 60,
                               f"the frame rate of {url}"))


def first_frame(page, url, module=True, settle=False):
    """Milliseconds from asking for the page to its first frame, and to asking for the module.
    `settle`: the page before goes first, with its context."""
    if settle:
        page.open("about:blank", 1024, 768)
        time.sleep(0.5)
    page.open(url, 1024, 768)
    first = float(page.wait_for(FIRST_FRAME, 60, "the first frame"))
    return first, page.evaluate(MODULE_ASKED) if module else None


def thread_held(page, url, page_thread):
    """In a browser just started: the page's thread's tasks from asking for the page to 500 ms
    after its first frame, as the browser's trace has them: the longest (ms), the tasks over 50 ms
    summed (ms), and the first frame (ms). `page_thread`: as a browser without an OffscreenCanvas
    for a worker, the scene on the page's thread."""
    if page_thread:
        page.call("Page.addScriptToEvaluateOnNewDocument", source=NO_WORKER_CANVAS)
    page.trace, page.trace_complete = [], False
    page.call("Tracing.start", transferMode="ReportEvents",
              traceConfig={"includedCategories": ["devtools.timeline",
                                                  "disabled-by-default-devtools.timeline"]})
    page.open(url, 1024, 768)
    first = float(page.wait_for(FIRST_FRAME, 60, "the first frame"))
    time.sleep(0.5)
    page.call("Tracing.end")
    deadline = time.monotonic() + 30
    while not page.trace_complete and time.monotonic() < deadline:
        page.evaluate("1")  # reads the events meanwhile
    names = {(e["pid"], e["tid"]): e["args"]["name"] for e in page.trace
             if e.get("ph") == "M" and e.get("name") == "thread_name"}
    site = {e["pid"] for e in page.trace
            if url.split("?")[0] in str(e.get("args", {}).get("data", {}).get("url", ""))}
    tasks = [e["dur"] / 1000 for e in page.trace
             if e.get("name") == "RunTask" and e.get("ph") == "X" and e["pid"] in site
             and names.get((e["pid"], e["tid"])) == "CrRendererMain"]
    return max(tasks, default=0), sum(t for t in tasks if t > 50), first


def main():
    site = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else ROUNDS
    served = tempfile.mkdtemp(prefix="velmora-bench-web-")
    try:
        shutil.copytree(site, served, dirs_exist_ok=True)
        shutil.copyfile(os.path.join(HERE, "web", "bare_webgl2.html"),
                        os.path.join(served, "bare_webgl2.html"))
        total = 0
        for name in ("velmora_scene.js", "velmora_scene.wasm"):
            # in the folder the site builder names by its contents
            found = glob.glob(os.path.join(site, "static", "*", name))
            with open(found[0], "rb") as f:
                data = f.read()
            packed = len(gzip.compress(data, 9))
            total += packed
            print(f"{name:20s} {len(data):7d} bytes, {packed:7d} gzipped")
        print(f"scene module gzipped: {total / 1024:.1f} KB (budget {SIZE_BUDGET / 1024:.0f} KB)")

        # Without the frame-rate limit, each frame is presented as soon as it is drawn.
        unlimited = ["--disable-frame-rate-limit", "--disable-gpu-vsync"]
        with static_server(served) as base:
            cold, cold_bare = [], []
            held = {"worker": [], "page's thread": []}
            for _ in range(rounds):  # each in a browser of its own, just started
                with chromium() as page:
                    cold.append(first_frame(page, f"{base}scene.html"))
                with chromium() as page:
                    cold_bare.append(first_frame(page, f"{base}bare_webgl2.html?bench=0.1",
                                                 module=False))
                for where, runs in held.items():
                    with chromium() as page:
                        runs.append(thread_held(page, f"{base}scene.html",
                                                where == "page's thread"))
            with chromium(unlimited) as page:
                scene, bare = [], []
                for _ in range(rounds):  # alternate, so that both see the same machine
                    scene.append(bench_fps(page, f"{base}scene.html?bench={seconds}", seconds))
                    bare.append(bench_fps(page, f"{base}bare_webgl2.html?bench={seconds}",
                                          seconds))
                page.call("Network.setCacheDisabled", cacheDisabled=True)
                warm = [first_frame(page, f"{base}scene.html", settle=True)
                        for _ in range(rounds)]
        ratios = [a / b for a, b in zip(scene, bare)]
        print(f"scene.html at 1024x768: {statistics.median(scene):.1f} fps (runs {scene})")
        print(f"bare WebGL2 loop:       {statistics.median(bare):.1f} fps (runs {bare})")
        print(f"ratio scene / bare:     {statistics.median(ratios):.2f} median of the rounds "
              f"({', '.join(f'{r:.2f}' for r in ratios)}; aim: at least 0.42)")
        for name, runs in (("a browser just started", cold), ("a browser that has drawn", warm)):
            print(f"first frame, {name}: {statistics.median(r[0] for r in runs):.0f} ms from "
                  f"asking for the page (runs {[round(r[0]) for r in runs]}; module asked for at "
                  f"{[r[1] for r in runs]} ms; aim: within 200)")
        print("the page's thread in a browser just started, to 500 ms after the first frame "
              "(medians; aim: no task over 50 ms):")
        for where, runs in held.items():
            print(f"  scene in {'a ' if where == 'worker' else 'the '}{where + ':':15s} longest "
                  f"task {statistics.median(r[0] for r in runs):6.1f} ms, tasks over 50 ms "
                  f"{statistics.median(r[1] for r in runs):6.1f} ms summed, first frame "
                  f"{statistics.median(r[2] for r in runs):5.0f} ms (runs: longest "
                  f"{[round(r[0]) for r in runs]}, summed {[round(r[1]) for r in runs]})")
        print(f"first frame of the bare loop, a browser just started: "
              f"{statistics.median(r[0] for r in cold_bare):.0f} ms (runs "
              f"{[round(r[0]) for r in cold_bare]}): the soonest WebGL2 draws here")
    finally:
        shutil.rmtree(served, ignore_errors=True)


if __name__ == "__main__":
    main()

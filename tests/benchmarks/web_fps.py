"""The scene page's figures in headless Chromium (WebGL2 on SwiftShader): frames per second at
1024x768 drawn and presented back to back (a browser without its frame-rate limit; the scene on
the page's thread, and in its worker, whose frames come at its own 60 a second) beside a bare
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
# Where the scene runs (its worker's clock starts later than the page's): the moment the module
# was asked for on the clock of the page's origin.
MODULE_ASKED = ("performance.timeOrigin + performance.getEntriesByType('resource')"
                ".find(e => e.name.endsWith('velmora_scene.wasm')).startTime")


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
    if not module:
        return first, None
    return first, round(page.scene_evaluate(MODULE_ASKED) - page.evaluate("performance.timeOrigin"))


# Tasks of the page's thread that the browser runs for itself whatever the page holds: committing
# the navigation to the page, and shutting down the blank page's widget a second after it.
BROWSERS_OWN = ("RenderFrameImpl::CommitNavigation", "Shutdown")


def thread_held(page, url, page_thread):
    """In a browser just started: the page's thread's tasks from asking for the page to 500 ms
    after its first frame, as the browser's trace has them: the longest (ms) and the tasks over
    50 ms summed (ms), of all tasks and of those left when the browser's own (BROWSERS_OWN) are
    left out, and the first frame (ms). `page_thread`: as a browser without an OffscreenCanvas
    for a worker, the scene on the page's thread."""
    if page_thread:
        page.call("Page.addScriptToEvaluateOnNewDocument", source=NO_WORKER_CANVAS)
    page.trace, page.trace_complete = [], False
    page.call("Tracing.start", transferMode="ReportEvents",
              traceConfig={"includedCategories": ["devtools.timeline", "toplevel",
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
    events = [e for e in page.trace if e.get("ph") == "X" and e["pid"] in site
              and names.get((e["pid"], e["tid"])) == "CrRendererMain"]
    tasks = [e for e in events if e["name"] == "RunTask"]

    def browsers_own(task):
        return any(task["ts"] <= e["ts"] < task["ts"] + task["dur"] and
                   (e["name"] in BROWSERS_OWN or e.get("args", {}).get("src_func") in BROWSERS_OWN)
                   for e in events)

    def figures(durations):
        return max(durations, default=0), sum(d for d in durations if d > 50)

    every = [t["dur"] / 1000 for t in tasks]
    pages = [t["dur"] / 1000 for t in tasks if t["dur"] <= 50000 or not browsers_own(t)]
    return (*figures(every), *figures(pages), first)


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
            # The worker's frames come at its timer's 60 a second whatever the flags; the scene on
            # the page's thread (a browser of its own, without an OffscreenCanvas for a worker)
            # gives what its drawing costs.
            with chromium(unlimited) as page, chromium(unlimited) as here:
                here.call("Page.addScriptToEvaluateOnNewDocument", source=NO_WORKER_CANVAS)
                scene, scene_here, bare = [], [], []
                for _ in range(rounds):  # alternate, so that all see the same machine
                    scene.append(bench_fps(page, f"{base}scene.html?bench={seconds}", seconds))
                    scene_here.append(bench_fps(here, f"{base}scene.html?bench={seconds}",
                                                seconds))
                    bare.append(bench_fps(page, f"{base}bare_webgl2.html?bench={seconds}",
                                          seconds))
                page.call("Network.setCacheDisabled", cacheDisabled=True)
                warm = [first_frame(page, f"{base}scene.html", settle=True)
                        for _ in range(rounds)]
        ratios = [a / b for a, b in zip(scene_here, bare)]
        print(f"scene.html at 1024x768, scene in a worker:        {statistics.median(scene):.1f} "
              f"fps (runs {scene}; the worker's frames at its own 60 a second)")
        print(f"scene.html at 1024x768, scene on the page's thread: "
              f"{statistics.median(scene_here):.1f} fps (runs {scene_here})")
        print(f"bare WebGL2 loop:       {statistics.median(bare):.1f} fps (runs {bare})")
        print(f"ratio scene on the page's thread / bare: {statistics.median(ratios):.2f} median "
              f"of the rounds ({', '.join(f'{r:.2f}' for r in ratios)}; aim: at least 0.42)")
        for name, runs in (("a browser just started", cold), ("a browser that has drawn", warm)):
            print(f"first frame, {name}: {statistics.median(r[0] for r in runs):.0f} ms from "
                  f"asking for the page (runs {[round(r[0]) for r in runs]}; module asked for at "
                  f"{[r[1] for r in runs]} ms; aim: within 200)")
        print("the page's thread in a browser just started, to 500 ms after the first frame "
              "(medians; aim: no task of the page's over 50 ms):")
        for where, runs in held.items():
            print(f"  scene in {'a ' if where == 'worker' else 'the '}{where + ':':15s} longest "
                  f"task {statistics.median(r[0] for r in runs):6.1f} ms, tasks over 50 ms "
                  f"{statistics.median(r[1] for r in runs):6.1f} ms summed; without the "
                  f"browser's own (navigation, the blank page's shutdown) "
                  f"{statistics.median(r[2] for r in runs):6.1f} and "
                  f"{statistics.median(r[3] for r in runs):6.1f} ms; first frame "
                  f"{statistics.median(r[4] for r in runs):5.0f} ms")
            print(f"    runs: longest {[round(r[0]) for r in runs]}, summed "
                  f"{[round(r[1]) for r in runs]}; without the browser's own: longest "
                  f"{[round(r[2]) for r in runs]}, summed {[round(r[3]) for r in runs]}")
        print(f"first frame of the bare loop, a browser just started: "
              f"{statistics.median(r[0] for r in cold_bare):.0f} ms (runs "
              f"{[round(r[0]) for r in cold_bare]}): the soonest WebGL2 draws here")
    finally:
        shutil.rmtree(served, ignore_errors=True)


if __name__ == "__main__":
    main()

"""The scene page shown for a long time in headless Chromium (WebGL2 on SwiftShader), on each of
its two paths (in a worker, as this browser offers, and on the page's thread, as where it does
not), beside a page that only clears a WebGL2 canvas each frame: the yardstick for what the
browser grows by itself. A second clearing page clears in a worker at the worker's own
requestAnimationFrame, which the scene's worker does not use: it shows what that would cost. Every
page has a browser of its own, all at the same time; the resident memory of each page's renderer
process is sampled every 30 s after a warm-up, and its slope given in MB an hour (least squares),
with the page's JavaScript heap beside it. Prints figures; asserts nothing.
  web_soak.py SITE_FOLDER [MINUTES, default 60] [WARM-UP MINUTES, default 3] [ADDRESS]"""

import contextlib
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from browser import NO_WORKER_CANVAS, chromium, static_server  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE_SECONDS = 30


def children(pid):
    """Every process below `pid`."""
    found, parents = [], {pid}
    while parents:
        below = []
        for entry in os.listdir("/proc"):
            if entry.isdigit():
                try:
                    with open(f"/proc/{entry}/stat") as f:
                        fields = f.read().rsplit(")", 1)[1].split()
                except OSError:
                    continue
                if int(fields[1]) in parents:
                    below.append(int(entry))
        found += below
        parents = set(below)
    return found


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def resident_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def page_renderer(browser_pid):
    """The renderer process that draws the page: of the browser's renderers, the busiest."""
    renderers = []
    for pid in children(browser_pid):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"--type=renderer" in f.read():
                    renderers.append(pid)
        except OSError:
            pass
    before = {pid: cpu_ticks(pid) for pid in renderers}
    time.sleep(2)
    return max(renderers, key=lambda pid: cpu_ticks(pid) - before[pid])


def slope_per_hour(samples):
    """Least-squares slope of (seconds, value) pairs, per hour; NaN from fewer than two."""
    n = len(samples)
    if n < 2:
        return float("nan")
    mean_t = sum(t for t, _ in samples) / n
    mean_v = sum(v for _, v in samples) / n
    spread = sum((t - mean_t) ** 2 for t, _ in samples)
    return 3600 * sum((t - mean_t) * (v - mean_v) for t, v in samples) / spread


def js_heap_mb(page):
    return page.call("Runtime.getHeapUsage")["usedSize"] / 2 ** 20


def main():
    site = sys.argv[1]
    minutes = float(sys.argv[2]) if len(sys.argv) > 2 else 60
    warm_up = float(sys.argv[3]) if len(sys.argv) > 3 else 3
    address = sys.argv[4] if len(sys.argv) > 4 else "scene.html"
    served = tempfile.mkdtemp(prefix="velmora-bench-soak-")
    try:
        shutil.copytree(site, served, dirs_exist_ok=True)
        shutil.copyfile(os.path.join(HERE, "web", "bare_webgl2.html"),
                        os.path.join(served, "bare_webgl2.html"))
        clearing = "bare_webgl2.html?bench=1000000"
        # (name, address, on the page's thread); the yardstick last
        pages = [(f"{address} in a worker", address, False),
                 (f"{address} on the page", address, True),
                 ("clearing in a worker (rAF)", clearing + "&worker=1", False),
                 ("clearing on the page", clearing, True)]
        with contextlib.ExitStack() as running:
            base = running.enter_context(static_server(served))
            browsers = [(page, running.enter_context(chromium())) for page in pages]
            for (name, url, page_thread), page in browsers:
                if page_thread:
                    page.call("Page.addScriptToEvaluateOnNewDocument", source=NO_WORKER_CANVAS)
                page.open(f"{base}{url}", 1024, 768)
                page.wait_for("document.documentElement.dataset.firstFrameMs", 60, name)
            print(f"{address} and the clearing page at 1024x768, on both paths; warm-up "
                  f"{warm_up:g} min, then {minutes:g} min sampled every {SAMPLE_SECONDS} s",
                  flush=True)
            time.sleep(warm_up * 60)
            renderers = [page_renderer(page.browser_pid) for _, page in browsers]
            start = time.monotonic()
            series = [([], []) for _ in browsers]
            while True:
                at = time.monotonic() - start
                for ((name, _, _), page), pid, (rss, heap) in zip(browsers, renderers, series):
                    rss.append((at, resident_mb(pid)))
                    heap.append((at, js_heap_mb(page)))
                line = ", ".join(f"{name} {rss[-1][1]:.1f} MB (heap {heap[-1][1]:.2f})"
                                 for ((name, _, _), _), (rss, heap) in zip(browsers, series))
                print(f"{at / 60:6.1f} min: {line}", flush=True)
                if at >= minutes * 60:
                    break
                time.sleep(max(0.0, start + (len(series[0][0])) * SAMPLE_SECONDS
                               - time.monotonic()))
        print()
        for (name, _, _), (rss, heap) in zip(pages, series):
            print(f"{name:28s} renderer resident memory {rss[0][1]:.1f} -> {rss[-1][1]:.1f} MB "
                  f"over {rss[-1][0] / 60:.1f} min, {len(rss)} samples: slope "
                  f"{slope_per_hour(rss):+.2f} MB/hour (second half alone "
                  f"{slope_per_hour(rss[len(rss) // 2:]):+.2f}); JavaScript heap "
                  f"{slope_per_hour(heap):+.3f} MB/hour")
        slopes = [slope_per_hour(rss) for rss, _ in series]
        for (name, _, _), slope in zip(pages[:2], slopes):
            print(f"{name} minus the clearing page: {slope - slopes[-1]:+.2f} MB/hour "
                  "(aim: at most +0.50)")
    finally:
        shutil.rmtree(served, ignore_errors=True)


if __name__ == "__main__":
    main()

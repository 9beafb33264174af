"""The scene page's figures in headless Chromium (WebGL2 on SwiftShader): frames per second at
1024x768 drawn and presented back to back (a browser without its frame-rate limit) beside a bare
WebGL2 clear-and-present loop in the same browser and run,
and their ratio; the scene module's size compressed; the time from asking for the page to its
first frame on a local server. Prints figures; asserts nothing.
  web_fps.py SITE_FOLDER [SECONDS]"""

import gzip
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from browser import chromium, static_server  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SIZE_BUDGET = 200 * 1024
ROUNDS = 3


def bench_fps(page, url, seconds):
    page.open(url, 1024, 768)
    return float(page.wait_for("document.documentElement.dataset.benchFps", seconds + 60,
                               f"the frame rate of {url}"))


def main():
    site, seconds = sys.argv[1], float(sys.argv[2]) if len(sys.argv) > 2 else 5
    served = tempfile.mkdtemp(prefix="velmora-bench-web-")
    try:
        shutil.copytree(site, served, dirs_exist_ok=True)
        shutil.copyfile(os.path.join(HERE, "web", "bare_webgl2.html"),
                        os.path.join(served, "bare_webgl2.html"))
        total = 0
        for name in ("velmora_scene.js", "velmora_scene.wasm"):
            with open(os.path.join(site, name), "rb") as f:
                data = f.read()
            packed = len(gzip.compress(data, 9))
            total += packed
            print(f"{name:20s} {len(data):7d} bytes, {packed:7d} gzipped")
        print(f"scene module gzipped: {total / 1024:.1f} KB (budget {SIZE_BUDGET / 1024:.0f} KB)")

        # Without the frame-rate limit, each frame is presented as soon as it is drawn.
        unlimited = ["--disable-frame-rate-limit", "--disable-gpu-vsync"]
        with static_server(served) as base, chromium(unlimited) as page:
            scene, bare = [], []
            for _ in range(ROUNDS):  # alternate, so that both see the same machine
                scene.append(bench_fps(page, f"{base}scene.html?bench={seconds}", seconds))
                bare.append(bench_fps(page, f"{base}bare_webgl2.html?bench={seconds}", seconds))
            page.call("Network.setCacheDisabled", cacheDisabled=True)
            first = []
            for _ in range(ROUNDS):
                page.open(f"{base}scene.html", 1024, 768)
                first.append(float(page.wait_for("document.documentElement.dataset.firstFrameMs",
                                                 60, "the first frame")))
        fps_scene, fps_bare = statistics.median(scene), statistics.median(bare)
        print(f"scene.html at 1024x768: {fps_scene:.1f} fps (runs {scene})")
        print(f"bare WebGL2 loop:       {fps_bare:.1f} fps (runs {bare})")
        print(f"ratio scene / bare:     {fps_scene / fps_bare:.2f} (aim: at least 0.5)")
        print(f"time to first frame:    {statistics.median(first):.0f} ms from asking for the page"
              f" (runs {first}, no cache)")
    finally:
        shutil.rmtree(served, ignore_errors=True)


if __name__ == "__main__":
    main()

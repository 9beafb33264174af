#!/usr/bin/env bash
# The scene page's frame rate in headless Chromium beside a bare WebGL2 loop, the scene module's
# compressed size and the time to the first frame. Builds the site into build/bench-web/site.
#   bash scripts/bench-web.sh [SECONDS per run, default 5] [ROUNDS, default 5]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh --build --out build/bench-web/site
PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 tests/benchmarks/web_fps.py build/bench-web/site "${1:-5}" "${2:-5}"

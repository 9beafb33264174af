#!/usr/bin/env bash
# The scene page all night, shortened to an hour: the renderer's resident memory slope beside a
# page that only clears, in headless Chromium. A benchmark, not a test (it takes over an hour).
# Builds the site into build/bench-web-soak/site.
#   bash scripts/bench-web-soak.sh [MINUTES, default 60] [WARM-UP MINUTES, default 3] [ADDRESS]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh --build --no-deps --out build/bench-web-soak/site >/dev/null
PYTHONDONTWRITEBYTECODE=1 exec /usr/bin/python3 tests/benchmarks/web_soak.py \
  build/bench-web-soak/site "${1:-60}" "${2:-3}" "${3:-scene.html}"

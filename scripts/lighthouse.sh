#!/usr/bin/env bash
# Scores the site's pages with Lighthouse (from npm, installed into build/lighthouse from
# tools/lighthouse/package-lock.json) on Debian's chromium: index.html, index.ja.html, scene.html
# and scene.ja.html, each as a phone and as a desktop sees it, served from 127.0.0.1 by the site's
# own server, three runs of each (a cold browser each), as scores move from run to run. Prints a
# table of the four category scores of every run, then the lowest of each page and form; the
# reports stay in build/lighthouse/. Not part of the test command: the scores move with the
# machine's load. Below each line, the weighted audits that fall short. A page that is only a
# canvas (scene.html) has no largest contentful paint, and so no performance score; where
# Lighthouse finds no contentful paint at all, the line gives its reason.
#   bash scripts/lighthouse.sh [--runs N] [PAGE ...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
work="$root/build/lighthouse"
runs=3
if [ "${1:-}" = "--runs" ]; then runs=$2; shift 2; fi
pages=("$@")
((${#pages[@]})) || pages=(index.html index.ja.html scene.html scene.ja.html)

mkdir -p "$work"
if ! cmp -s tools/lighthouse/package-lock.json "$work/package-lock.json" ||
   [ ! -x "$work/node_modules/.bin/lighthouse" ]; then
  cp tools/lighthouse/package.json tools/lighthouse/package-lock.json "$work/"
  (cd "$work" && npm ci --no-audit --no-fund --loglevel=error)
fi

bash scripts/web.sh --build --no-deps --out "$work/site" >/dev/null
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
/usr/bin/python3 site/serve.py --port "$port" --directory "$work/site" --quiet &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  /usr/bin/python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" \
    2>/dev/null && break
  sleep 0.1
done

flags="--headless=new --use-angle=swiftshader --enable-unsafe-swiftshader"
[ "$(id -u)" = 0 ] && flags="$flags --no-sandbox"  # Chromium will not start as root without it
export CHROME_PATH=${CHROME_PATH:-/usr/bin/chromium}

printf '%-15s %-8s %3s %12s %14s %15s %5s\n' page form run performance accessibility best-practices seo
lowest="$work/lowest.txt"
: >"$lowest"
for page in "${pages[@]}"; do
  for form in mobile desktop; do
   for run in $(seq "$runs"); do
    report="$work/${page%.html}-$form-$run.json"
    preset=()
    [ "$form" = desktop ] && preset=(--preset=desktop)
    "$work/node_modules/.bin/lighthouse" "http://127.0.0.1:$port/$page" "${preset[@]}" \
      --chrome-flags="$flags" --output=json --output-path="$report" --quiet \
      --only-categories=performance,accessibility,best-practices,seo 2>"${report%.json}.log" ||
      { # a run Lighthouse cannot score (a page that paints nothing it counts): its reason, and on
        printf '%-15s %-8s %3s   %s\n' "$page" "$form" "$run" \
          "$(grep -m1 -i 'error' "${report%.json}.log" || tail -n1 "${report%.json}.log")"
        continue; }
    /usr/bin/python3 - "$report" "$page" "$form" "$run" "$lowest" <<'PY'
import json, sys
report = json.load(open(sys.argv[1]))
scores = [report["categories"][c]["score"] for c in
          ("performance", "accessibility", "best-practices", "seo")]
shown = ["-" if s is None else f"{s:.2f}" for s in scores]
print(f"{sys.argv[2]:<15} {sys.argv[3]:<8} {sys.argv[4]:>3} {shown[0]:>12} {shown[1]:>14} {shown[2]:>15} {shown[3]:>5}")
with open(sys.argv[5], "a") as f:
    f.write(" ".join([sys.argv[2], sys.argv[3]] + shown) + "\n")
if scores[0] is None:
    lcp = report["audits"]["largest-contentful-paint"]
    print(f"    performance: no score ({lcp.get('errorMessage') or lcp.get('explanation') or '?'})")
weighted = {ref["id"] for category in report["categories"].values()
            for ref in category["auditRefs"] if ref.get("weight")}
for name in sorted(weighted):
    audit = report["audits"][name]
    if audit.get("score") is not None and audit["score"] < 1:
        print(f"    {name}: {audit['score']:.2f} {audit.get('displayValue', '')}")
PY
   done
  done
done
echo
echo "The lowest of $runs runs:"
/usr/bin/python3 - "$lowest" <<'PY'
import sys
lowest = {}
for line in open(sys.argv[1]):
    page, form, *scores = line.split()
    kept = lowest.setdefault((page, form), scores)
    lowest[(page, form)] = [min(a, b) if "-" not in (a, b) else "-" for a, b in zip(kept, scores)]
for (page, form), scores in lowest.items():
    print(f"{page:<15} {form:<8} {'':>3} {scores[0]:>12} {scores[1]:>14} {scores[2]:>15} {scores[3]:>5}")
PY

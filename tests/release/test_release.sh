#!/usr/bin/env bash
# The release as scripts/release.sh makes it, on every change: from a copy of this checkout at a
# path of its own (its files at the copy's time, as a fresh clone's), release.sh builds the release,
# checks the programs' size budget, their version records and manifests and Setup's (package.py),
# lintian's verdict on the package, and builds the same sources once more at another path, every
# file of dist/ to come out the same. Fails with release.sh's own words.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/velmora-release-test.XXXXXX)
trap 'rm -rf "$work"' EXIT

# A clone that shares the checkout's history, with the checkout's files as they are now on top.
git clone --quiet --shared "$root" "$work/velmora"
(cd "$root" && git ls-files -z --cached --others --exclude-standard |
  tar --null --ignore-failed-read -T - -cf -) | tar -m -xf - -C "$work/velmora"
# The release's time is the checkout's last commit's, as release.sh takes it there.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}

status=0
(cd "$work/velmora" && bash scripts/release.sh) >"$work/release.log" 2>&1 || status=$?
cat "$work/release.log"
if ((status != 0)); then
  echo "test_release.sh: release.sh failed with status $status" >&2
  exit 1
fi
grep -q "^Reproducible: every file has the same sha256 from both paths.$" "$work/release.log" || {
  echo "test_release.sh: release.sh did not compare the two builds" >&2
  exit 1
}
echo "1 passed, 0 failed"

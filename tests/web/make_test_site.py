"""Builds the site for the tests (scripts/web.sh --build) from a dist folder of its own that holds
small stand-ins named as scripts/release.sh names the release files, so that the home page's
downloads can be checked against known files byte for byte; dated RELEASE_EPOCH, as a release is
dated by its SOURCE_DATE_EPOCH.
  make_test_site.py SITE_FOLDER DIST_FOLDER VERSION URL"""

import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


RELEASE_EPOCH = 1767225600  # 2026-01-01 00:00:00 UTC
RELEASE_DATE = "2026-01-01"


def stand_ins(version):
    """Name and bytes of each release file the site offers; sizes differ from one to the next."""
    names = [f"Velmora-{version}-setup.exe", f"Velmora-{version}-win64.zip",
             f"velmora_{version}-1_amd64.deb"]
    return {name: (f"stand-in for {name}\n" * (40 + 25 * i)).encode()
            for i, name in enumerate(names)}


def main():
    site, dist, version, url = sys.argv[1:5]
    shutil.rmtree(site, ignore_errors=True)  # both are this test run's own folders
    shutil.rmtree(dist, ignore_errors=True)
    os.makedirs(dist)
    for name, data in stand_ins(version).items():
        with open(os.path.join(dist, name), "wb") as f:
            f.write(data)
    # Not a release file of this version: the site must not offer it.
    with open(os.path.join(dist, "Velmora-0.9.0-win64.zip"), "wb") as f:
        f.write(b"an older release\n")
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "web.sh"), "--build", "--no-deps",
                    "--out", site, "--dist", dist, "--url", url], check=True,
                   env={**os.environ, "SOURCE_DATE_EPOCH": str(RELEASE_EPOCH)})


if __name__ == "__main__":
    main()

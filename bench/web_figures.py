#!/usr/bin/env python3
"""The site's figures (scripts/bench prints them; or run it alone):

    web_figures.py SITE_DIR [LOADS]

- the transfer size: every file of the site compressed with gzip -9, as a server that
  compresses sends it;
- the start: from opening index.html?program=applicant on 127.0.0.1 to the first
  picture of the title menu on the page (performance.now() at that picture, which
  counts from the navigation's start), in a new headless Chromium each time (nothing
  cached), the median of LOADS (default 5); and the same page opened again in that
  browser, served by the service worker the first visit left.
"""
import gzip
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e", "web"))
from chromium import Chromium, find_chromium  # noqa: E402
from web_e2e import Server  # noqa: E402


def main():
    site = sys.argv[1]
    loads = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    total_raw = total_gzip = 0
    parts = []
    for name in sorted(os.listdir(site)):
        with open(os.path.join(site, name), "rb") as f:
            data = f.read()
        packed = len(gzip.compress(data, 9))
        total_raw += len(data)
        total_gzip += packed
        parts.append("%s %d" % (name, packed))
    print("site transfer: %d bytes with gzip (goal: under 150 kB) (%d without): %s" %
          (total_gzip, total_raw, ", ".join(parts)))

    if not find_chromium():
        print("site start: not measured, chromium is missing")
        return 0
    cold, kept = [], []

    def first_picture(page):
        page.goto(server.url + "?program=applicant")
        page.wait_for("window.morvaPage && morvaPage.firstFrameMs !== null", what="the first picture")
        width = page.evaluate("document.getElementById('picture').width")
        if width != 320:
            raise RuntimeError("the first picture is %d wide, not the title menu's 320" % width)
        return page.evaluate("morvaPage.firstFrameMs")

    with Server(site) as server:
        for _ in range(loads):
            with Chromium() as browser:
                page = browser.new_page(1280, 800)
                try:
                    cold.append(first_picture(page))
                    page.wait_for("navigator.serviceWorker.controller !== null && caches.open('morva-site')"
                                  ".then((c) => c.match('morva.wasm')).then((r) => !!r)", what="the service worker")
                    kept.append(first_picture(page))
                except RuntimeError as e:
                    print("site start: %s" % e)
                    return 1
    for label, times in (("cold", cold), ("with the service worker", kept)):
        print("site start, %s: %.0f ms to the title menu's first picture (median of %d loads: %s)" %
              (label, statistics.median(times), loads, ", ".join("%.0f" % t for t in times)))
    return 0


if __name__ == "__main__":
    sys.exit(main())

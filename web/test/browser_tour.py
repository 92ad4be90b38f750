#!/usr/bin/python3
"""The whole road in a real browser: Debian's chromium, headless, drives the page served by
lianzi-serve with real touch events (DevTools protocol, through selenium and chromium-driver):
menu, grid, a character written three times, the writing sheet, the records browser. Every screen
is photographed and compared with the desktop tour's picture of the same screen; then the page is
reloaded and the record and the saved writing must still be there (IndexedDB).

  browser_tour.py --url http://127.0.0.1:PORT/ --shots DIR --desktop-tour DIR [--size 1024x768]
  browser_tour.py --url ... --bench           lesson frame times and start-up figures only

Talks to the app only to ask where things are (lianzi_probe); every press is a touch event.
"""
import argparse
import json
import os
import sys
import tempfile
import time

from PIL import Image, ImageChops, ImageStat
from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

TRACE_STEP = 8.0  # canvas pixels per touch move, as the desktop tour's finger


class Failed(Exception):
    pass


class Page:
    def __init__(self, url, profile, window):
        opts = Options()
        opts.binary_location = "/usr/bin/chromium"
        for arg in ("--headless=new", "--no-sandbox", "--disable-gpu-sandbox", "--use-gl=swiftshader",
                    "--enable-unsafe-swiftshader", "--autoplay-policy=no-user-gesture-required",
                    "--user-data-dir=" + profile, "--window-size=%d,%d" % window, "--touch-events=enabled"):
            opts.add_argument(arg)
        opts.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=opts)
        self.driver.set_script_timeout(60)
        self.url = url
        self.log = []

    def close(self):
        self.driver.quit()

    def open(self, query=""):
        self.driver.get(self.url + query)

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def ready(self):
        return bool(self.js("return !!(window.Module && Module.calledRun && Module._lianzi_probe)"))

    def probe(self):
        if not self.ready():
            return {"screen": "loading"}
        return json.loads(self.js("return UTF8ToString(Module._lianzi_probe())"))

    def call_json(self, name):
        return json.loads(self.js("return UTF8ToString(Module._%s())" % name))

    def wait_for(self, what, test, seconds=30.0):
        end = time.time() + seconds
        while time.time() < end:
            p = self.probe()
            if test(p):
                return p
            time.sleep(0.05)
        raise Failed("%s did not happen within %.0f s (last: %s)" % (what, seconds, json.dumps(self.probe())))

    def wait_screen(self, name, seconds=30.0):
        return self.wait_for("the %s screen" % name, lambda p: p.get("screen") == name, seconds)

    def canvas_box(self):
        return self.js("var c = Module.canvas, r = c.getBoundingClientRect();"
                       "return [r.left, r.top, r.width / c.width, r.height / c.height];")

    def _touch(self, kind, points):
        left, top, kx, ky = self.canvas_box()
        touch = [{"x": left + x * kx, "y": top + y * ky, "id": 0, "radiusX": 4, "radiusY": 4, "force": 1}
                 for (x, y) in points]
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": touch})

    def tap(self, point):
        self._touch("touchStart", [point])
        time.sleep(0.05)
        self._touch("touchEnd", [])
        time.sleep(0.05)

    def click(self, point):
        """A press of the mouse's left button (the page takes the mouse as a finger too)."""
        left, top, kx, ky = self.canvas_box()
        at = {"x": left + point[0] * kx, "y": top + point[1] * ky, "button": "left", "clickCount": 1}
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", dict(at, type="mouseMoved", button="none"))
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", dict(at, type="mousePressed"))
        time.sleep(0.05)
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", dict(at, type="mouseReleased"))
        time.sleep(0.05)

    def trace(self, path, frame=1 / 60):
        self._touch("touchStart", [path[0]])
        time.sleep(frame)
        for p in path[1:]:
            self._touch("touchMove", [p])
            time.sleep(frame)
        self._touch("touchEnd", [])

    def screenshot(self, path):
        self.driver.find_element("id", "canvas").screenshot(path)

    def settle(self, seconds):
        time.sleep(seconds)

    def console(self):
        try:
            return [e["message"] for e in self.driver.get_log("browser")]
        except Exception:
            return []


def stroke_path(markers):
    path = []
    for a, b in zip(markers, markers[1:]):
        d = ((b[0] - a[0]) ** 2 + (b[1] - a[1]) ** 2) ** 0.5
        n = max(1, int(d / TRACE_STEP))
        path += [(a[0] + (b[0] - a[0]) * s / n, a[1] + (b[1] - a[1]) * s / n) for s in range(n)]
    path.append(tuple(markers[-1]))
    if len(path) == 1:
        path.append((path[0][0] + 1, path[0][1]))
    return path


def difference(a_path, b_path):
    """Mean absolute difference (0..255) of two pictures brought to 256x192 grey."""
    a = Image.open(a_path).convert("L").resize((256, 192))
    b = Image.open(b_path).convert("L").resize((256, 192))
    return ImageStat.Stat(ImageChops.difference(a, b)).mean[0]


class Tour:
    def __init__(self, page, shots, desktop):
        self.page, self.shots, self.desktop = page, shots, desktop
        self.taken = []  # (our picture, the desktop tour's picture of the same screen)

    def shot(self, name, desktop_name=None):
        path = os.path.join(self.shots, name)
        self.page.screenshot(path)
        self.taken.append((path, os.path.join(self.desktop, desktop_name or name) if self.desktop else None))
        print("browser tour: %s" % name, flush=True)

    def to_menu(self):
        """The menu, once the version check has answered; its update offer is answered "取消"."""
        p = self.page
        p.wait_screen("menu", 60)
        p.wait_for("the version check", lambda q: q.get("transfers") == 0, 30)
        # The offer slides in after the check: wait for it to stand still before touching it.
        end = time.time() + 4
        last = None
        while time.time() < end:
            here = p.probe().get("updateCancel")
            if here and here == last:
                break
            last = here
            time.sleep(0.4)
        for _ in range(3):
            menu = p.probe()
            if "updateCancel" not in menu:
                break
            p.tap(menu["updateCancel"])
            try:
                p.wait_for("the offer to go", lambda q: "updateCancel" not in q, 3)
            except Failed:
                pass
        menu = p.probe()
        if "updateCancel" in menu:
            raise Failed("the update offer does not go away on \"取消\"")
        if "course" not in menu:
            raise Failed("the menu shows no course button")
        return menu

    def run(self):
        p = self.page
        p.open()
        self.to_menu()
        self.shot("01-menu.png")
        p.tap(p.probe()["course"])
        grid = p.wait_screen("grid")
        time.sleep(1.0)
        self.shot("02-grid.png")
        grid = p.wait_for("the first character in the grid", lambda q: "first" in q)
        w, h = grid["size"]
        fx, fy = grid["first"]
        if not (40 <= fx <= w - 40 and 40 <= fy <= h - 40):
            raise Failed("the grid's first character is out of sight at %s" % grid["first"])
        p.tap(grid["first"])
        lesson = p.wait_screen("lesson")
        if not lesson.get("strokes"):
            raise Failed("the lesson's character has no strokes")
        print("browser tour: writing %s (%d strokes)" % (lesson.get("character"), lesson["strokes"]), flush=True)
        time.sleep(1.0)
        self.shot("03-lesson.png")

        p.tap(lesson["demo"])
        p.wait_for("the demonstration", lambda q: q.get("demoRunning") == 1, 5)
        p.wait_for("the end of the demonstration", lambda q: q.get("demoRunning") == 0, 60)
        time.sleep(0.3)
        self.shot("04-demonstration.png")
        p.tap(p.probe()["mode1"])
        time.sleep(0.3)

        modes = [0, 2, 1]
        number = 5
        for writing in range(3):
            q = p.wait_for("writing %d" % (writing + 1), lambda q: q.get("screen") == "lesson"
                           and q.get("mode") == modes[writing] and q.get("stroke") == 0, 10)
            for k in range(q["strokes"]):
                q = p.wait_for("stroke %d guided" % (k + 1), lambda q: q.get("stroke") == k and q.get("markers"), 5)
                path = stroke_path(q["markers"])
                if k == q["strokes"] - 1:
                    # The picture with the finger still down near the end of the stroke.
                    cut = len(path) * 4 // 5
                    p._touch("touchStart", [path[0]])
                    for pt in path[1:cut + 1]:
                        time.sleep(1 / 60)
                        p._touch("touchMove", [pt])
                    time.sleep(0.1)
                    self.shot("%02d-writing%d.png" % (number, writing + 1))
                    for pt in path[cut + 1:]:
                        p._touch("touchMove", [pt])
                        time.sleep(1 / 60)
                    p._touch("touchEnd", [])
                    lifted = time.time()
                else:
                    p.trace(path)
                    p.wait_for("stroke %d accepted" % (k + 1),
                               lambda q: q.get("stroke", 0) > k or q.get("screen") != "lesson", 5)
                time.sleep(0.2)
            number += 1
            p.wait_screen("reward", 5)
            # Well inside the reward animation (the desktop's picture is 1.6 s in; photographing
            # the page takes a few hundred milliseconds of its own).
            time.sleep(max(0.0, 1.1 - (time.time() - lifted)))
            self.shot("%02d-reward%d.png" % (number, writing + 1))
            number += 1

        sheet = p.wait_for("the writing sheet with the saved writing",
                           lambda q: q.get("screen") == "sheet" and q.get("writingShown") == 1, 30)
        time.sleep(1.0)
        self.shot("11-sheet.png")
        records = p.call_json("lianzi_records")
        if not records or records[0]["bytes"] <= 0:
            raise Failed("no record with a saved writing after the third writing: %s" % records)
        self.record = records[0]
        p.tap(sheet["history"])
        browser = p.wait_screen("records")
        time.sleep(1.0)
        if browser["pictures"] < 1 or browser["bubbles"] < 1:
            raise Failed("the records browser shows no writing: %s" % browser)
        self.shot("12-records-by-date.png")
        p.tap(browser["byCharacter"])
        p.wait_for("records grouped by character", lambda q: q.get("sortType") == 1 and q.get("bubbles", 0) > 0, 5)
        time.sleep(1.0)
        self.shot("13-records-by-character.png")
        p.click(p.probe()["back"])  # the mouse, this once
        p.wait_screen("menu")
        time.sleep(1.0)
        self.shot("14-menu.png")

        # Everything written must be in IndexedDB before the page goes.
        end = time.time() + 20
        while p.js("return Module.lianziPersist.pending()") and time.time() < end:
            time.sleep(0.05)
        persist = p.js("var s = Module.lianziPersist; return {syncs: s.syncs, failures: s.failures,"
                       " error: s.lastError, ok: s.lastOk, pending: s.pending()}")
        print("browser tour: data folder stored in %d write-backs (%d retried)" % (persist["syncs"], persist["failures"]))
        if not persist["ok"] or persist["pending"] or persist["syncs"] < 1:
            raise Failed("the data folder was not stored: %s" % persist)
        p.open()
        self.to_menu()
        after = p.call_json("lianzi_records")
        match = [r for r in after if r["picture"] == self.record["picture"]]
        if not match:
            raise Failed("after a reload the record is gone: before %s, after %s" % (self.record, after))
        if match[0]["bytes"] != self.record["bytes"]:
            raise Failed("after a reload the saved writing is %d bytes, was %d" % (match[0]["bytes"], self.record["bytes"]))
        print("browser tour: after a reload the record of %s and its saved writing (%d bytes) are there"
              % (match[0]["character"], match[0]["bytes"]), flush=True)
        self.shot("15-menu-after-reload.png", "01-menu.png")

    def compare(self):
        """Each picture must be nearer to the desktop's picture of its screen than to any other."""
        desktop = sorted({d for _, d in self.taken if d and os.path.exists(d)})
        if not desktop:
            raise Failed("no desktop tour pictures to compare with in %s" % self.desktop)
        bad = []
        for ours, theirs in self.taken:
            if not theirs or not os.path.exists(theirs):
                continue
            own = difference(ours, theirs)
            nearest = min(desktop, key=lambda d: difference(ours, d))
            near = difference(ours, nearest)
            print("browser tour: %-28s differs from the desktop's by %5.1f (nearest: %s)"
                  % (os.path.basename(ours), own, os.path.basename(nearest)), flush=True)
            # Animated screens vary; a picture must still look like its own screen most.
            if own > 40 or (own > near + 2 and os.path.basename(nearest).split("-", 1)[1].split(".")[0]
                                                != os.path.basename(theirs).split("-", 1)[1].split(".")[0]):
                bad.append(os.path.basename(ours))
        if bad:
            raise Failed("these screens do not show what the desktop shows: %s" % ", ".join(bad))


def bench(page, size):
    """The lesson's frame time at `size`, and the start-up figures."""
    page.open("?size=%s" % size)
    t = Tour(page, None, None)
    t.to_menu()
    start = page.call_json("lianzi_frame_stats")
    nav = page.js("var n = performance.getEntriesByType('navigation')[0]; return n ? n.responseStart : 0")
    page.tap(page.probe()["course"])
    grid = page.wait_for("the grid", lambda q: "first" in q)
    page.tap(grid["first"])
    lesson = page.wait_screen("lesson")
    # The lesson as the grid opens it, untouched, once its hint timer has fired and its background
    # effect has filled up (four seconds): the state the desktop's lesson frame benchmark times.
    time.sleep(4.0)
    page.js("Module._lianzi_reset_frame_stats()")
    began = time.time()
    time.sleep(3.0)
    settled = page.call_json("lianzi_frame_stats")
    # Frames the page managed per second: the director's time leaves out the drawing the browser
    # does afterwards (the canvas's WebGL commands run in its GPU process).
    settled["perSecond"] = round(settled["frames"] / (time.time() - began), 1)
    page.tap(lesson["mode1"])
    time.sleep(0.5)
    page.js("Module._lianzi_reset_frame_stats()")
    # Writing: one stroke after another, the finger moving every frame.
    end = time.time() + 6
    while time.time() < end:
        q = page.probe()
        if q.get("screen") != "lesson" or not q.get("markers"):
            time.sleep(0.1)
            continue
        page.trace(stroke_path(q["markers"]))
    stats = page.call_json("lianzi_frame_stats")
    return {"size": size,
            "settled": {k: settled[k] for k in ("medianMs", "meanMs", "worstMs", "frames", "perSecond")},
            "writing": {k: stats[k] for k in ("medianMs", "meanMs", "worstMs", "frames")},
            "firstMenuFrameMs": start["firstFrameAtMs"], "responseStartMs": nav}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--url", required=True)
    ap.add_argument("--shots")
    ap.add_argument("--desktop-tour")
    ap.add_argument("--bench", action="store_true")
    args = ap.parse_args()
    profile = tempfile.mkdtemp(prefix="lianzi-chromium-")
    page = Page(args.url, profile, (1280, 900))
    try:
        if args.bench:
            results = []
            for size in ("1024x768", "2048x1536"):
                page.driver.set_window_size(2200 if size.startswith("2048") else 1280,
                                            1700 if size.startswith("2048") else 900)
                results.append(bench(page, size))
            # Start-up from a warm cache: the same page once more.
            page.open()
            page.wait_screen("menu", 60)
            warm = page.call_json("lianzi_frame_stats")["firstFrameAtMs"]
            print(json.dumps({"lesson": results, "warmFirstMenuFrameMs": warm}, indent=1))
            return 0
        os.makedirs(args.shots, exist_ok=True)
        tour = Tour(page, args.shots, args.desktop_tour)
        try:
            tour.run()
        except Failed as e:
            page.screenshot(os.path.join(args.shots, "failed.png"))
            print("browser tour: FAILED: %s" % e, flush=True)
            for line in page.console()[-30:]:
                print("  console: " + line)
            return 1
        tour.compare()
        print("browser tour: the whole road completed; %d screenshots in %s" % (len(tour.taken), args.shots))
        return 0
    except Failed as e:
        print("browser tour: FAILED: %s" % e, flush=True)
        return 1
    finally:
        page.close()


if __name__ == "__main__":
    sys.exit(main())

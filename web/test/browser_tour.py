#!/usr/bin/python3
"""The app in a real browser: Debian's chromium, headless, drives the page served by lianzi-serve
with real touch events (DevTools protocol, through selenium and chromium-driver) on a tablet's
screen (touch emulation), one case after another:

  road        landscape 1024x768: menu, grid, a character written three times, the writing sheet,
              the records browser; every screen photographed and compared with the desktop tour's
              picture of the same screen; then a reload, and the record and the saved writing are
              still there (IndexedDB)
  dpr2        two device pixels to a CSS pixel: the canvas has twice the page's size; a traced stroke is accepted
  panels      settings and the app center opened from the menu and closed
  gate        the parental gate: the settings' stroke direction changes only once it is answered
              right (three wrong answers change nothing); an app in the app center opens no tab
              and goes nowhere while the gate is closed, and opens once it is passed
  back        the browser's back button in the grid goes back to the menu, inside the app
  resize      upright 768x1024, turned while the page loads and again in the lesson: traced
              strokes are accepted
  tabs        a second tab says the app is open in another tab, takes over when asked; the first
              stops; nothing either stored is lost
  quota       a full store: the app's own alert, and what was stored is still there
  blocked     a package that does not arrive: the message, and a retry that works
  offline     a first visit, then no server: the app starts from the service worker's copy

  browser_tour.py --url http://127.0.0.1:PORT/ --shots DIR --desktop-tour DIR --serve CMD [--only CASE,...]
  browser_tour.py --url ... --bench           lesson frame times and start-up figures only

Talks to the app only to ask where things are (lianzi_probe); every press is a touch event.
"""
import argparse
import json
import os
import shlex
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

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
        self.canvas_size = None

    def emulate(self, width, height, ratio):
        """A tablet's screen: CSS size, device pixels per CSS pixel, touch."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": True,
            "screenOrientation": {"type": "landscapePrimary" if width > height else "portraitPrimary",
                                  "angle": 90 if width > height else 0}})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def close(self):
        self.driver.quit()

    def open(self, query=""):
        self.canvas_size = None
        self.driver.get(self.url + query)

    def navigate(self, query=""):
        """Starts loading the page and returns at once."""
        self.canvas_size = None
        self.driver.execute_cdp_cmd("Page.navigate", {"url": self.url + query})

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

    def element(self):
        """The canvas element: its CSS box and its size in pixels."""
        return self.js("var c = Module.canvas, r = c.getBoundingClientRect();"
                       "return {left: r.left, top: r.top, width: r.width, height: r.height,"
                       " pixels: [c.width, c.height]};")

    def canvas_box(self):
        """Where the app's canvas is seen: its top left in CSS pixels and CSS pixels per canvas
        pixel. The canvas stands in the element's pixels as large as fits, centred."""
        if not self.canvas_size:
            self.canvas_size = self.probe()["size"]
        e = self.element()
        cw, ch = self.canvas_size
        ew, eh = e["pixels"]
        k = min(ew / cw, eh / ch)
        w, h = max(1, round(cw * k)), max(1, round(ch * k))
        # The engine's placement counts rows from the bottom.
        ox, oy_bottom = (ew - w) // 2, (eh - h) // 2
        oy = eh - oy_bottom - h
        sx, sy = e["width"] / ew, e["height"] / eh
        return [e["left"] + ox * sx, e["top"] + oy * sy, w / cw * sx, h / ch * sy]

    def _touch(self, kind, points):
        left, top, kx, ky = self.canvas_box()
        touch = [{"x": left + x * kx, "y": top + y * ky, "id": 0, "radiusX": 4, "radiusY": 4, "force": 1}
                 for (x, y) in points]
        self.driver.execute_cdp_cmd("Input.dispatchTouchEvent", {"type": kind, "touchPoints": touch})

    def panel(self):
        """The page's own message over the app, or None."""
        return self.js("var p = document.getElementById('panel');"
                       "return p && !p.hidden ? document.getElementById('panel-text').textContent : null;")

    def press_panel_button(self):
        self.driver.find_element("id", "panel-button").click()

    def wait_js(self, what, script, seconds=30.0):
        end = time.time() + seconds
        while time.time() < end:
            value = self.js(script)
            if value:
                return value
            time.sleep(0.1)
        raise Failed("%s did not happen within %.0f s" % (what, seconds))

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
        # The offer slides in after the check: wait for it to stand still before touching it (on
        # a loaded machine the slide's frames come slowly).
        end = time.time() + 15
        last = None
        while time.time() < end:
            here = p.probe().get("updateCancel")
            if here and here == last:
                break
            last = here
            time.sleep(0.4)
        for _ in range(5):
            menu = p.probe()
            if "updateCancel" not in menu:
                break
            p.tap(menu["updateCancel"])
            try:
                p.wait_for("the offer to go", lambda q: "updateCancel" not in q, 5)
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
        # The rows come from the records' worker thread a moment after the screen.
        p.wait_for("the records browser with the writing", lambda q: q.get("screen") == "records"
                   and q.get("pictures", 0) >= 1 and q.get("bubbles", 0) >= 1, 15)
        time.sleep(1.0)
        self.shot("12-records-by-date.png")
        p.tap(p.probe()["byCharacter"])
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
        # The app's log lines are no warnings in the browser's console.
        warned = [e["message"] for e in p.driver.get_log("browser")
                  if e.get("source") == "console-api" and e.get("level") in ("WARNING", "SEVERE")]
        if warned:
            raise Failed("the page warned in the console: %s" % warned[:5])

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


def open_first_lesson(page):
    """From the menu: the grid's first character opened, its first writing (with the model) begun."""
    p = page
    p.tap(p.probe()["course"])
    grid = p.wait_for("the first character in the grid", lambda q: q.get("screen") == "grid" and "first" in q)
    time.sleep(0.5)
    p.tap(grid["first"])
    p.wait_screen("lesson")
    time.sleep(0.5)
    p.tap(p.probe()["mode1"])


def write_first_character(page, resize_at=None):
    """From the menu: the grid's first character written three times, to its writing sheet.
    `resize_at(writing)` may turn the screen before a writing."""
    p = page
    open_first_lesson(p)
    modes = [0, 2, 1]
    for writing in range(3):
        q = p.wait_for("writing %d" % (writing + 1), lambda q: q.get("screen") == "lesson"
                       and q.get("mode") == modes[writing] and q.get("stroke") == 0, 10)
        if resize_at:
            resize_at(writing)
            q = p.probe()
        for k in range(q["strokes"]):
            q = p.wait_for("stroke %d guided" % (k + 1), lambda q: q.get("stroke") == k and q.get("markers"), 5)
            p.trace(stroke_path(q["markers"]))
            p.wait_for("writing %d: stroke %d accepted" % (writing + 1, k + 1),
                       lambda q: q.get("stroke", 0) > k or q.get("screen") != "lesson", 5)
        p.wait_screen("reward", 5)
    return p.wait_for("the writing sheet", lambda q: q.get("screen") == "sheet", 30)


def wait_stored(page, seconds=20):
    end = time.time() + seconds
    while page.js("return Module.lianziPersist.pending()") and time.time() < end:
        time.sleep(0.05)
    if page.js("return Module.lianziPersist.pending()"):
        raise Failed("the data folder is still not stored after %d s: %s"
                     % (seconds, page.js("return Module.lianziPersist.lastError")))


def case_dpr2(page):
    """Two device pixels to a CSS pixel: the canvas has the screen's pixels, and a traced stroke is
    accepted."""
    p = page
    # A small tablet's screen: the same as 1024x768 (2048x1536 pixels), in a quarter of the time.
    p.emulate(640, 480, 2.0)
    try:
        p.open()
        Tour(p, None, None).to_menu()
        e = p.element()
        size = p.probe()["size"]
        if e["pixels"] != [1280, 960] or size != [1280, 960] or round(e["width"]) != 640:
            raise Failed("at 640x480 CSS pixels and DPR 2 the canvas element is %s pixels in %.0f CSS pixels, the app's"
                         " canvas %s" % (e["pixels"], e["width"], size))
        open_first_lesson(p)
        q = p.wait_for("the first stroke guided", lambda q: q.get("stroke") == 0 and q.get("markers"), 10)
        p.trace(stroke_path(q["markers"]))
        p.wait_for("the stroke accepted", lambda q: q.get("stroke", 0) > 0 or q.get("screen") != "lesson", 5)
        print("browser test: DPR 2: canvas %s, a traced stroke accepted" % size, flush=True)
    finally:
        p.emulate(1024, 768, 1.0)


def case_panels(page):
    """Settings and the app center, opened from the menu and closed with their back buttons."""
    p = page
    p.open()
    menu = Tour(p, None, None).to_menu()
    for button, screen, ready in (("settings", "settings", lambda q: q.get("entries", 0) > 0),
                                  ("moreApps", "appCenter", lambda q: q.get("apps", 0) > 0 and q.get("banner", 0) > 0)):
        p.tap(menu[button])
        shown = p.wait_for("the %s panel with its lists" % screen, lambda q: q.get("screen") == screen and ready(q), 20)
        time.sleep(0.8)  # the panel slides in
        p.tap(p.probe()["close"])
        menu = p.wait_screen("menu", 10)
        print("browser test: %s shown (%s) and closed" % (screen, {k: v for k, v in shown.items()
                                                                 if k in ("entries", "apps", "banner")}), flush=True)


GATE_DIGITS = "一二三四五六七八九"


def number_in_question(question):
    """The number a question like "请输入：七十二" asks for (1..99), read from its words as a parent
    reads them; None when the words say no such number."""
    ask = "请输入："
    if not question.startswith(ask):
        return None
    words = question[len(ask):]

    def digit(word):
        return GATE_DIGITS.index(word) + 1 if len(word) == 1 and word in GATE_DIGITS else None

    if "十" not in words:
        return digit(words)
    tens, _, ones = words.partition("十")
    t = digit(tens) if tens else 1
    o = digit(ones) if ones else 0
    return None if t is None or o is None else t * 10 + o


def gate_shown(page, what):
    """The gate, once it stands still (it slides in): its question, entry and keys."""
    p = page
    p.wait_for(what, lambda q: "gate" in q, 5)
    last = None
    end = time.time() + 3
    while time.time() < end:
        gate = p.probe().get("gate")
        if gate and gate == last:
            return gate
        last = gate
        time.sleep(0.3)
    raise Failed("%s: the gate does not stand still (%s)" % (what, last))


def answer_gate(page, how):
    """Answers the gate on screen with taps on its keys, "right", "wrong" three times or "close";
    the gate must be gone afterwards."""
    p = page
    if how == "close":
        p.tap(gate_shown(p, "the gate")["close"])
    for attempt in range(1 if how == "right" else 3 if how == "wrong" else 0):
        gate = gate_shown(p, "the gate (answer %d)" % (attempt + 1))
        number = number_in_question(gate["question"])
        if number is None or not 1 <= number <= 99:
            raise Failed("the gate asks %r: no number a parent could type" % gate["question"])
        typed = number if how == "right" else 98 if number == 99 else number + 1
        for c in str(typed):
            p.tap(gate[c])
        p.tap(gate["confirm"])
        time.sleep(0.3)
    p.wait_for("the gate to close after %s" % how, lambda q: "gate" not in q, 5)


def case_gate(page):
    """The parental gate in the browser: the stroke direction row changes only behind it, and an app
    of the app center opens nothing (no tab, no navigation) until the gate is passed."""
    p = page
    p.open()
    menu = Tour(p, None, None).to_menu()
    p.tap(menu["settings"])
    p.wait_for("the settings with their rows", lambda q: q.get("screen") == "settings" and len(q.get("rows", [])) >= 4, 20)
    time.sleep(0.8)  # the panel slides in

    def direction_row():
        rows = [r for r in p.probe().get("rows", []) if r["title"].startswith("笔画方向")]
        if not rows:
            raise Failed("no 笔画方向 row in the settings: %s" % p.probe().get("rows"))
        return rows[0]

    for how, then in (("wrong", "笔画方向：不判断"), ("right", "笔画方向：要判断"), ("right", "笔画方向：不判断")):
        row = direction_row()
        p.tap(row["at"])
        gate = gate_shown(p, "the gate over the settings")
        print("browser test: the 笔画方向 row asks %r" % gate["question"], flush=True)
        answer_gate(p, how)
        time.sleep(0.3)
        title = direction_row()["title"]
        if title != then:
            raise Failed("after the gate answered %s the row reads %r, not %r" % (how, title, then))
        print("browser test: answered %s, the row reads %r" % (how, title), flush=True)
    p.tap(p.probe()["close"])
    menu = p.wait_screen("menu", 10)

    p.tap(menu["moreApps"])
    center = p.wait_for("the app center with an app", lambda q: q.get("screen") == "appCenter" and "app" in q, 20)
    time.sleep(0.8)
    center = p.probe()
    # Every window.open the page makes is noted (and still made), and a mark on the page shows
    # that it was not left or reloaded.
    p.js("window.lianziOpened = []; var open = window.open;"
         "window.open = function (u) { lianziOpened.push(String(u)); return open.apply(window, arguments); };"
         "window.lianziStay = 1;")
    home, tabs, href = p.driver.current_window_handle, list(p.driver.window_handles), p.js("return location.href")

    def left_the_page():
        return p.js("return window.lianziStay !== 1 ? 'the page was reloaded or left'"
                    " : location.href !== arguments[0] ? 'the page went to ' + location.href"
                    " : lianziOpened.length ? 'it opened ' + lianziOpened.join(', ') : ''", href) \
            or ("a new tab: %d windows, were %d" % (len(p.driver.window_handles), len(tabs))
                if len(p.driver.window_handles) != len(tabs) else "")

    try:
        app_center_behind_gate(p, center, left_the_page, href, tabs)
    finally:
        # A tab that opened comes to the front, and a page in the background draws no frames.
        for h in p.driver.window_handles:
            if h != home:
                p.driver.switch_to.window(h)
                p.driver.close()
        p.driver.switch_to.window(home)
    p.tap(p.probe()["close"])
    p.wait_screen("menu", 10)


def app_center_behind_gate(page, center, left_the_page, href, tabs):
    p = page
    # A child's taps: the app, then again and again where it was while the gate is up.
    p.tap(center["app"])
    gate_shown(p, "the gate over the app center")
    for _ in range(4):
        if left_the_page():
            raise Failed("with the gate up: %s" % left_the_page())
        p.tap(center["app"])
    answer_gate(p, "close")
    time.sleep(1.5)
    if left_the_page():
        raise Failed("with the gate closed: %s" % left_the_page())
    if p.probe().get("screen") != "appCenter":
        raise Failed("with the gate closed the app center is gone: %s" % p.probe())
    print("browser test: the app's tap asked the gate; closed, nothing opened", flush=True)

    # Passed, the same app opens in a tab of its own, and this page stays.
    p.tap(center["app"])
    answer_gate(p, "right")
    opened = p.wait_js("the app's address opened", "return lianziOpened.length && lianziOpened.slice()", 5)
    if len(opened) != 1 or p.js("return window.lianziStay") != 1 or p.js("return location.href") != href:
        raise Failed("passed, the page opened %s and is at %s" % (opened, p.js("return location.href")))
    end = time.time() + 5
    while len(p.driver.window_handles) == len(tabs) and time.time() < end:
        time.sleep(0.1)
    new = [h for h in p.driver.window_handles if h not in tabs]
    if len(new) != 1:
        raise Failed("passed, the gate's way out opened %d new tab(s)" % len(new))
    print("browser test: passed, the gate opened %s (%d new tab)" % (opened, len(new)), flush=True)


def case_back(page):
    """The browser's back button in the grid is the app's back key; on the menu it leaves."""
    p = page
    p.open()
    menu = Tour(p, None, None).to_menu()
    before = p.js("return history.length")
    p.tap(menu["course"])
    p.wait_screen("grid")
    time.sleep(0.5)
    p.driver.back()
    p.wait_screen("menu", 10)
    if not p.ready() or p.js("return location.href") != p.url:
        raise Failed("the back button left the app (at %s)" % p.js("return location.href"))
    print("browser test: back in the grid went to the menu (history %d entries before)" % before, flush=True)


def case_resize(page):
    """Upright, turned while loading: the canvas has the page's size from the start, and traced
    strokes land where they are drawn, also after turning again in the lesson."""
    p = page
    # Turned while the program is still on its way: as soon as the page runs. The check comes
    # every tenth of a second, and a loaded machine may let a cached program start in between:
    # then the page is opened again.
    for _ in range(3):
        p.emulate(1024, 768, 1.0)
        p.driver.get("about:blank")
        p.navigate()
        p.wait_js("the page", "return window.Module && Module.canvas", 30)
        loading = not p.js("return !!Module.calledRun")
        p.emulate(768, 1024, 1.0)
        if loading:
            break
    if not loading:
        raise Failed("the page had started before it was turned, three times: the case did not test a resize while loading")
    Tour(p, None, None).to_menu()
    e = p.element()
    if e["pixels"] != [768, 1024] or round(e["width"]) != 768 or round(e["height"]) != 1024:
        raise Failed("upright the canvas element is %s pixels in %.0fx%.0f CSS pixels"
                     % (e["pixels"], e["width"], e["height"]))
    print("browser test: upright: canvas %s in the element's %s pixels" % (p.probe()["size"], e["pixels"]), flush=True)

    def turn(writing):
        if writing == 1:
            p.emulate(1024, 768, 1.0)
            p.wait_js("the canvas's new pixels", "return Module.canvas.width == 1024 && Module.canvas.height == 768", 5)
            time.sleep(0.3)
        if writing == 2:
            p.emulate(768, 1024, 1.0)
            p.wait_js("the canvas's new pixels", "return Module.canvas.width == 768 && Module.canvas.height == 1024", 5)
            time.sleep(0.3)
    write_first_character(p, turn)
    print("browser test: strokes traced upright, turned and upright again were accepted", flush=True)
    p.emulate(1024, 768, 1.0)


def case_tabs(page):
    """A second tab: it says so and offers to take over; taking over stops the first, and what each
    stored stays."""
    p = page
    p.open()
    Tour(p, None, None).to_menu()
    wait_stored(p)
    records = p.call_json("lianzi_records")  # the road's record, when it ran before
    first = p.driver.current_window_handle
    p.driver.switch_to.new_window("tab")
    second = p.driver.current_window_handle
    p.emulate(1024, 768, 1.0)
    p.open()
    text = p.wait_js("the second tab's message", "var p = document.getElementById('panel');"
                     "return !p.hidden && document.getElementById('panel-text').textContent", 30)
    if "另一个标签页" not in text:
        raise Failed("the second tab says %r" % text)
    time.sleep(1.0)
    if p.js("return !!Module.calledRun"):
        raise Failed("the second tab started the program while the first writes")
    p.press_panel_button()
    Tour(p, None, None).to_menu()
    if p.call_json("lianzi_records") != records:
        raise Failed("after taking over the records are %s, were %s" % (p.call_json("lianzi_records"), records))
    p.js("FS.writeFile('/data/second-tab.txt', 'from the second tab')")
    wait_stored(p)
    p.driver.switch_to.window(first)
    text = p.wait_js("the first tab's message", "var p = document.getElementById('panel');"
                     "return !p.hidden && document.getElementById('panel-text').textContent", 10)
    if "不再保存" not in text or not p.js("return Module.lianziPersist.stopped"):
        raise Failed("the first tab says %r and stopped is %s" % (text, p.js("return Module.lianziPersist.stopped")))
    # Whatever the first tab still does is not stored.
    p.js("FS.writeFile('/data/first-tab.txt', 'from the first tab')")
    time.sleep(0.5)
    p.driver.switch_to.window(second)
    p.driver.close()
    p.driver.switch_to.window(first)
    p.press_panel_button()  # back to this tab: it loads what is stored
    Tour(p, None, None).to_menu()
    stored = p.js("var has = function (f) { try { FS.stat(f); return true; } catch (e) { return false; } };"
                  "return [has('/data/second-tab.txt'), has('/data/first-tab.txt')]")
    if p.call_json("lianzi_records") != records or stored != [True, False]:
        raise Failed("back in the first tab: records %s (were %s); the second tab's file, the stopped first tab's file: %s"
                     % (p.call_json("lianzi_records"), records, stored))
    print("browser test: the second tab took over and handed back; %d record(s) kept" % len(records), flush=True)


def case_quota(page, shots=None):
    """The store full: the writing is tried, the app's own alert says so, and what was stored stays."""
    p = page
    p.open()
    Tour(p, None, None).to_menu()
    wait_stored(p)
    before = p.call_json("lianzi_records")
    origin = p.js("return location.origin")
    usage = p.driver.execute_async_script("var done = arguments[0];"
                                          "navigator.storage.estimate().then(function (e) { done(e.usage); });")
    # Well below what is stored: the browser may compact its stores after the estimate, and a quota
    # of exactly the usage then lets the new writing in.
    p.driver.execute_cdp_cmd("Storage.overrideQuotaForOrigin", {"origin": origin, "quotaSize": usage // 4})
    try:
        write_first_character(p)
        try:
            q = p.wait_for("the app's alert", lambda q: q.get("alert"), 60)
        except Failed as e:
            persist = p.js("var s = Module.lianziPersist; return {syncs: s.syncs, failures: s.failures,"
                           " writer: s.writer, loaded: s.loaded, pending: s.pending(), lastError: s.lastError}")
            raise Failed("%s; the write-back: %s; quota %d of usage %d" % (e, json.dumps(persist), usage // 4, usage))
        if "存储空间不足" not in q["alert"]:
            raise Failed("the alert says %r" % q["alert"])
        time.sleep(0.5)
        if shots:
            p.screenshot(os.path.join(shots, "quota-alert.png"))
        persist = p.js("var s = Module.lianziPersist; return [s.failures, s.pending(), s.lastError]")
        if persist[0] < 3 or not persist[1]:
            raise Failed("the failed writes: %s" % persist)
        print("browser test: the full store: alert %r after %d failed writes (%s)" % (q["alert"], persist[0], persist[2]),
              flush=True)
        p.tap(q["alertButton"])
        p.open()
        Tour(p, None, None).to_menu()
    finally:
        p.driver.execute_cdp_cmd("Storage.overrideQuotaForOrigin", {"origin": origin})
    after = p.call_json("lianzi_records")
    kept = [r for r in before if r in after]
    if len(kept) != len(before):
        raise Failed("after the full store and a reload the records are %s, were %s" % (after, before))
    print("browser test: after a reload the %d stored record(s) are there" % len(kept), flush=True)


def case_blocked(page):
    """A package that does not arrive: the page says so in Chinese, and its retry brings the app."""
    p = page
    p.driver.execute_cdp_cmd("Network.enable", {})
    p.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": True})
    try:
        for package, then in (("start.data", "menu"), ("course.data", "grid")):
            p.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": ["*/" + package]})
            p.open()
            text = p.wait_js("the message for %s" % package, "var p = document.getElementById('panel');"
                             "return !p.hidden && document.getElementById('panel-text').textContent", 30)
            if "没能下载" not in text:
                raise Failed("with %s blocked the page says %r" % (package, text))
            p.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
            p.press_panel_button()
            menu = Tour(p, None, None).to_menu()
            if then == "grid":
                p.wait_js("the course", "return Module.lianziCourseReady", 30)
                p.tap(menu["course"])
                p.wait_screen("grid", 10)
            print("browser test: %s blocked: %r, and the retry brought the %s" % (package, text, then), flush=True)
    finally:
        p.driver.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
        p.driver.execute_cdp_cmd("Network.setBypassServiceWorker", {"bypass": False})


def free_port():
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def case_offline(page, serve):
    """A first visit on a server of its own; then no server: the app starts from the offline copy."""
    p = page
    port = free_port()
    server = subprocess.Popen(shlex.split(serve) + ["--port", str(port)], stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    url = "http://127.0.0.1:%d/" % port
    try:
        for _ in range(100):
            try:
                urllib.request.urlopen(url)
                break
            except Exception:
                time.sleep(0.1)
        p.url = url
        p.open()
        Tour(p, None, None).to_menu()
        p.driver.set_script_timeout(120)
        kept = p.driver.execute_async_script(
            "var done = arguments[0];"
            "navigator.serviceWorker.ready.then(function (r) {"
            "  var wait = function () {"
            "    if (r.active && r.active.state === 'activated') caches.keys().then(done); else setTimeout(wait, 100);"
            "  }; wait(); });")
        if not kept:
            raise Failed("no offline copy after the first visit")
    finally:
        server.terminate()
        server.wait()
    try:
        urllib.request.urlopen(url, timeout=2)
        raise Failed("the server still answers")
    except Failed:
        raise
    except Exception:
        pass
    p.open()
    Tour(p, None, None).to_menu()
    print("browser test: with no server the app started from the offline copy %s" % kept, flush=True)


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
    ap.add_argument("--serve", help="lianzi-serve and its --root and --web, for a server of the offline case's own")
    ap.add_argument("--only", help="cases to run, comma-separated")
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
        page.emulate(1024, 768, 1.0)
        tour = Tour(page, args.shots, args.desktop_tour)
        cases = [("road", lambda: (tour.run(), tour.compare())),
                 ("dpr2", lambda: case_dpr2(page)),
                 ("panels", lambda: case_panels(page)),
                 ("gate", lambda: case_gate(page)),
                 ("back", lambda: case_back(page)),
                 ("resize", lambda: case_resize(page)),
                 ("tabs", lambda: case_tabs(page)),
                 ("quota", lambda: case_quota(page, args.shots)),
                 ("blocked", lambda: case_blocked(page)),
                 ("offline", lambda: case_offline(page, args.serve))]
        only = set(args.only.split(",")) if args.only else None
        failed = []
        for name, run in cases:
            if only and name not in only:
                continue
            began = time.time()
            page.url = args.url
            try:
                run()
                print("browser test: case %s passed in %.0f s" % (name, time.time() - began), flush=True)
            except Exception as e:
                failed.append(name)
                try:
                    page.screenshot(os.path.join(args.shots, "failed-%s.png" % name))
                except Exception:
                    pass
                print("browser test: case %s FAILED: %s" % (name, e), flush=True)
                for line in page.console()[-30:]:
                    print("  console: " + line)
                if name == "road":
                    break  # the other cases build on its record
        if failed:
            print("browser test: FAILED: %s" % ", ".join(failed))
            return 1
        print("browser test: every case passed; %d screenshots in %s" % (len(tour.taken), args.shots))
        return 0
    except Failed as e:
        print("browser test: FAILED: %s" % e, flush=True)
        return 1
    finally:
        page.close()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes bench/RESULTS.md from the Google Benchmark JSON files that scripts/bench collected.

    python3 bench/results.py build/bench-results bench/RESULTS.md

Every figure the design sets a goal for is shown beside its goal; a figure that misses it gets the
known reason and what would close it (MISSES below), or a line saying that no reason is known yet.
Figures are medians over repetitions where a benchmark repeats, and ratios of medians.
"""

import datetime
import glob
import json
import os
import platform
import statistics
import subprocess
import sys

UNIT_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

# Why a figure misses its goal, what was measured and tried; shown only when it misses.
MISSES = {
    "save": (
        "The save is spread over frames (one drawing stage a frame after the reward's first frames, "
        "the picture read back 64 rows a frame, the PNG written and the record added on a worker). "
        "While the worker writes, the writing sheet's pictures are decoded on workers and its title "
        "rendered; a frame after the save settles the sheet is built, and the scaled copy of the "
        "saved writing it shows is made on a worker from the pixels the save wrote, so the sheet's "
        "first frame only draws it. The reward's kept window reuses the last one's buffer, and its "
        "dimming over the whole window (0.85 ms at 2048 x 1536 on one core, bound by memory) is "
        "blended by the main thread and three helpers sharing the rows. The longest frame left is "
        "the last stroke's: the stroke judged and its ink drawn into the pad's layer (about 0.7 ms), "
        "the reward built and shown (0.2 ms), the save asked for, then the first of the reward's ten "
        "keeping frames (the lesson, about 2.2 ms, the dimming, a tenth of the window copied); the "
        "other keeping frames come close to it."
    ),
    "savecold": (
        "See the save. In a fresh process the frame where the third writing begins (before the "
        "timed frames) also makes the window-sized picture target the save draws into "
        "(mode1_frame_ms). The longest frame is then mostly the one after the save's hand-over to "
        "its worker, where the writing sheet's title is rendered: about 2.6 ms for its glyphs the "
        "first time in a process (nothing the warm runs pay). The reward's keeping frames touch the "
        "kept window's pages for the first time (about 0.5 ms each), and the first save of a fresh "
        "store writes the display rectangle's four settings keys, together in one whole-file write "
        "with fsync on the main thread (wall time only; on a loaded machine that fsync alone can "
        "take tens of milliseconds)."
    ),
    "retract": (
        "A retraction step wipes only the tail that goes (at most 60 steps, about a millisecond "
        "each); its worst frames are as large as the idle frames' own worst on a shared machine "
        "(see the worst idle frame beside it)."
    ),
    "course": (
        "Measured in a fresh process (the first load of a run, as the app pays it). The load keeps "
        "a binary list as its bytes, checks it, and reads only each character's key, picture name "
        "and brush width; strokes, demonstration points and guides are read and built when a "
        "character is first asked for them (BM_CharacterStrokesFirstUse). A list that is XML, or "
        "holds kinds the part-reader leaves alone (non-ASCII text, dates, data), is read in full "
        "through libplist, as before: look at the log for \"read in full\"."
    ),
    "course2500": "See the course's load: the same reader, 7.7 times the characters.",
    "dataset": (
        "See the course's load: the check of the whole binary list and the file's bytes are what "
        "a load pays; a list read in full (see the log) pays libplist's tree and every value."
    ),
    "tour": (
        "Measured with the kernel's peak resident size of the tour's process. Tried and kept: the "
        "texture cache drops the pictures only it still holds when a scene is replaced and trims "
        "the heap, the grid keeps only the thumbnails of the pages within one page of the one in "
        "sight, the course lets its dictionary go once the characters are built, and pictures keep "
        "their own mappings (a fixed mmap threshold); 240 MB before, 192-200 MB after over the runs "
        "of this session. What remains: the course's records (about 35 MB), two window-sized ink "
        "layers, and the frame in which a new screen is built while the old one still holds its "
        "pictures."
    ),
    "lessonvia": (
        "The peak falls in the frame where the lesson is built while the grid still holds its "
        "pictures; the lesson itself settles at the resident size shown."
    ),
    "lesson2048/1536": (
        "Tried and kept: opaque runs of every row copied instead of blended (the writing sheet and "
        "the illustration frame are 93-94 % opaque), turned copies of the guide markers kept "
        "instead of turning them every frame. What remains above one full-window copy: the "
        "background (one copy), the writing sheet and the illustration with its frame (about 0.7 "
        "copy), the 99 slices of the nine-slice buttons drawn one by one (each a small SDL call, "
        "about 0.4 copy together), the background effect, labels and the scene's own updates."
    ),
    "lesson1024/768": (
        "The same parts as at 2048×1536; at this size the fixed cost per draw (the 99 button "
        "slices, labels, particles, the scene's updates) weighs more against a copy that takes "
        "a quarter of the time."
    ),
    "ink": (
        "Tried and kept: the ink layer is blended onto the window from a copy in memory that is "
        "read back only where ink was added, with each row's long opaque spans copied and clear "
        "spans skipped (1.49 before, 1.14-1.23 after over the runs of this session). What remains is "
        "the blend of the layer's used rectangle (at 10,000 points the whole sheet) where ink edges "
        "and blank gaps alternate faster than a span."
    ),
    "pen": (
        "The pad's own draw now includes blending its ink layers onto the window (they used to be "
        "queued to SDL and never drawn within this benchmark, so the figure left the ink out); "
        "the pen itself stays flat (the triangles drawn per frame are the same at every length). "
        "The whole lesson frame with ink is the row above."
    ),
    "datasetmem": "See the whole data set's load: the file's bytes and the check's tables are its peak.",
    "hundred2500": (
        "A character's strokes are kept as compact points and let go when its lesson closes (before: a "
        "728-byte record per point, kept for the run). The heap in use is read at a quiet point (the "
        "save finished, the sheet's pictures decoded, ten frames); between two lessons it still moves "
        "by some 3 MB with what the frame holds. What grows is not per lesson: the growth over 100 and "
        "over 300 lessons is about the same, caches filling to their bounds (the records store's pages, "
        "pictures and glyphs the texture cache and the fonts keep; not profiled further). Main's code in the "
        "same session: +40 MB over the same 300 lessons."
    ),
    "traces": (
        "The file is read a trace at a time and read ahead of the judging: one worker cuts it into each "
        "trace's text, a few others read those texts as JSON (jsoncpp, some two thirds of the processor "
        "time), and the main thread judges in the file's order, 8,192 traces to a writing set-up, with at "
        "most some 8,000 traces read ahead. The wall time is then the judging (about 1.0 s for the file: "
        "the guide view, the pad's points, a scheduler step per point) plus the first set-up's wait for its "
        "8,192 traces (about 0.25 s). On a loaded machine the workers share the cores with everything else."
    ),
    "idlesettings": (
        "Settings covers the main menu with its opaque window-sized background: the scene draws nothing "
        "under it, and what moves there (the menu's floating title) asks for no frame. Something on the "
        "panel itself still changes every frame."
    ),
    "idleappcenter": "See settings: something on the app center still changes every frame.",
    "idlegate": "See settings: something on the gate or on settings under it still changes every frame.",
    "idlerecords": "See the still screens: something on it still changes every frame.",
    "idlesheet": "See the still screens: something on it still changes every frame.",
    "records": (
        "Each shown record is its small writing sheet and over it the saved writing (window-sized, drawn "
        "from the renderer's kept copy at the shown size, which is already scaled once). The sheet is "
        "drawn under the writing leaving out the pixels the writing then copies opaque (the same pixels; "
        "1.9 menu frames before, about 1.5 after); what is left is the writing's copy itself, the blend "
        "of the sheets' and the writings' rims and strokes' edges, and the day bubbles' glow, all of "
        "which show. A writing kept at the shown size instead of window-sized would not draw faster: "
        "the renderer's copy is that already."
    ),
    "recordsopen": (
        "The days and the first day's rows are read on the records worker and the shown pictures decoded "
        "on the picture workers; what is left is the scene and the rows' first frame."
    ),
}

def load_runs(folder):
    """name -> list of run dicts (iterations only; aggregates kept under name + '#agg')."""
    runs = {}
    for path in sorted(glob.glob(os.path.join(folder, "bench_*.json"))):
        try:
            with open(path, encoding="utf-8") as f:
                data = json.load(f)
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            b["program"] = os.path.basename(path)[:-5]
            if b.get("run_type") == "aggregate":
                runs.setdefault(b["run_name"] + "#" + b.get("aggregate_name", ""), []).append(b)
            else:
                runs.setdefault(b.get("run_name", b["name"]), []).append(b)
    return runs


def find(runs, prefix):
    """The iteration runs whose name starts with prefix (first match)."""
    for name, items in runs.items():
        if "#" not in name and name.startswith(prefix):
            return name, items
    for name, items in runs.items():
        if name.startswith(prefix) and name.endswith("#median"):
            return name.split("#")[0], items
    return None, []


def error_of(items):
    for b in items:
        if b.get("error_occurred"):
            return b.get("error_message", "error")
    return None


def median_ms(items, counter=None):
    values = []
    for b in items:
        if b.get("error_occurred"):
            continue
        if counter:
            if counter in b:
                values.append(float(b[counter]))
        else:
            values.append(float(b["real_time"]) * UNIT_MS.get(b.get("time_unit", "ns"), 1e-6))
    return statistics.median(values) if values else None


def fmt(value, unit):
    if value is None:
        return "–"
    if unit == "ms":
        return f"{value:.3f} ms" if value < 1 else f"{value:.1f} ms"
    if unit == "us":
        return f"{value * 1000:.0f} µs"
    if unit == "MB":
        return f"{value:.0f} MB"
    if unit == "ratio":
        return f"{value:.2f}"
    if unit == "count":
        return f"{value:,.0f}"
    return f"{value:g} {unit}"


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    mem = ""
    try:
        with open("/proc/meminfo", encoding="utf-8") as f:
            kb = int(f.readline().split()[1])
            mem = f", {kb / 1024 / 1024:.0f} GB memory"
    except (OSError, ValueError, IndexError):
        pass
    load = ""
    try:
        load = f", load average {os.getloadavg()[0]:.1f} at the end"
    except OSError:
        pass
    return f"{model}, {os.cpu_count()} CPUs{mem}, Linux {platform.release()}{load}"


def commit(root):
    try:
        return subprocess.run(["git", "-C", root, "rev-parse", "--short", "HEAD"], capture_output=True,
                              text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def note(folder, name):
    path = os.path.join(folder, name + ".note")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            return f.read().strip()
    return None


def main():
    folder, target = sys.argv[1], sys.argv[2]
    root = os.path.dirname(os.path.dirname(os.path.abspath(target)))
    runs = load_runs(folder)
    rows = []  # (key, what, figure text, goal text, met: True/False/None, comment)

    def row(key, what, value, unit, goal, limit, comment="", items=None, lower_is_better=True, temp=""):
        err = error_of(items or [])
        if value is None:
            rows.append((key, what, "not measured", goal, None, err or "benchmark missing", temp))
            return
        met = value <= limit if lower_is_better else value >= limit
        rows.append((key, what, fmt(value, unit), goal, met, comment, temp))

    def counter(prefix, name):
        _, items = find(runs, prefix)
        return median_ms(items, name), items

    # Memory: the app's screens in fresh processes (cold).
    value, items = counter("BM_HundredLessons/0/", "growth_mb")
    first, _ = counter("BM_HundredLessons/0/", "first_mb")
    last, _ = counter("BM_HundredLessons/0/", "last_mb")
    heap, _ = counter("BM_HundredLessons/0/", "heap_growth_mb")
    row("hundred", "memory: 100 different lessons one after the other, each written and saved, growth of "
        "the resident size", value, "MB", "≤ 20 MB", 20.0,
        f"{fmt(first, 'MB')} after the first, {fmt(last, 'MB')} after the 100th; heap in use "
        f"{heap:.1f} MB more" if value is not None and heap is not None else "", items, temp="cold")
    _, items = find(runs, "BM_HundredLessons/2500/")
    value = median_ms(items, "heap_growth_mb")
    first = median_ms(items, "heap_first_mb")
    last = median_ms(items, "heap_last_mb")
    if value is None and error_of(items):
        rows.append(("hundred2500", "memory: 300 different lessons of the 2,500-character course, written and "
                     "saved, growth of the heap in use", "skipped", "≤ 10 MB", None, error_of(items), "cold"))
    else:
        row("hundred2500", "memory: 300 different lessons of the 2,500-character course, written and saved, "
            "growth of the heap in use", value, "MB", "≤ 10 MB", 10.0,
            f"{first:.1f} MB after the first, {last:.1f} MB after the 300th (mallinfo2); resident "
            f"{median_ms(items, 'growth_mb'):.1f} MB more" if value is not None else "", items, temp="cold")
    value, items = counter("BM_TourPeak", "peak_mb")
    row("tour", "memory: peak of the headless tour at 2048×1536", value, "MB", "≤ 200 MB", 200.0, "", items,
        temp="cold")
    value, items = counter("BM_LessonThroughMenuAndGrid", "peak_mb")
    settled, _ = counter("BM_LessonThroughMenuAndGrid", "resident_mb")
    row("lessonvia", "memory: a lesson reached through the menu and the grid, peak", value, "MB", "≤ 180 MB",
        180.0, f"{fmt(settled, 'MB')} once the lesson is shown" if settled else "", items, temp="cold")

    # Course load in a fresh process (cold).
    course = {}
    for arg, key, what, limit, goal in (("0", "course", "the course", 30.0, "≤ 30 ms"),
                                        ("2500", "course2500", "the 2,500-character course of tools/coursegen/run --large", 300.0, "≤ 300 ms"),
                                        ("1", "dataset", "the whole data set", 1000.0, "≤ 1 s")):
        _, items = find(runs, f"BM_CourseLoadFreshProcess/{arg}/")
        chars = items[0].get("characters") if items and not error_of(items) else None
        label = f"course load in a fresh process, {what}" + (f" ({chars:.0f} characters)" if chars else "")
        skipped = note(folder, "large" if arg == "2500" else "dataset")
        if arg != "0" and skipped and not chars:
            rows.append((key, label, "skipped", goal, None, skipped, "cold"))
            continue
        value = median_ms(items)
        course[key] = value
        peak = median_ms(items, "peak_mb")
        row(key, label, value, "ms", goal, limit, f"peak {fmt(peak, 'MB')}" if peak else "", items, temp="cold")
        if arg == "1" and peak is not None:
            row("datasetmem", "course load in a fresh process, the whole data set: peak memory", peak, "MB",
                "≤ 300 MB", 300.0, "", items, temp="cold")
    warm = median_ms(find(runs, "BM_CourseLoad/")[1])
    if warm is not None and course.get("course"):
        facts_warm = f"the same load warm (BM_CourseLoad): {fmt(warm, 'ms')}"
        rows[:] = [r if r[0] != "course" else r[:5] + ((r[5] + "; " if r[5] else "") + facts_warm, r[6])
                   for r in rows]

    # Lesson frame against a full-window opaque copy on the same renderer (warm).
    for size in ("2048/1536", "1024/768"):
        _, items = find(runs, f"BM_LessonFrame/{size}")
        ratio = median_ms(items, "copies")
        frame = median_ms(items, "median_ms")
        copy = median_ms(items, "copy_ms")
        row("lesson" + size, f"lesson frame at {size.replace('/', '×')}, in full-window opaque copies", ratio,
            "ratio", "≤ 4", 4.0, f"frame {fmt(frame, 'ms')}, copy {fmt(copy, 'ms')}" if ratio else "", items,
            temp="warm")
    for size, limit in (("2048/1536", 12.0), ("1024/768", 3.0)):
        _, items = find(runs, f"BM_LessonFrame/{size}")
        row("lessonms" + size, f"lesson frame at {size.replace('/', '×')}", median_ms(items, "median_ms"), "ms",
            f"≤ {limit:g} ms", limit, "", items, temp="warm")

    # Ink: the whole lesson frame with 10,000 points of ink against 10 (warm), and the pen alone.
    _, items = find(runs, "BM_LessonInkFrame")
    ratio = median_ms(items, "ratio")
    row("ink", "ink: the whole lesson frame at 10,000 / 10 points of ink", ratio, "ratio", "≤ 1.2", 1.2,
        f"{fmt(median_ms(items, 'at10_ms'), 'ms')} at 10 points, {fmt(median_ms(items, 'at10000_ms'), 'ms')} "
        "at 10,000" if ratio else "", items, temp="warm")
    _, short = find(runs, "BM_PenFrame/10/")
    _, long_ = find(runs, "BM_PenFrame/10000/")
    t10, t10k = median_ms(short), median_ms(long_)
    ratio = t10k / t10 if t10 and t10k else None
    row("pen", "ink: the pen alone, 10,000 / 10 points", ratio, "ratio", "≤ 1.2", 1.2,
        f"{fmt(t10, 'us')} at 10 points, {fmt(t10k, 'us')} at 10,000" if ratio else "", short + long_,
        temp="warm")

    # Goals measured by their own benchmarks.
    # Saving the third writing: the longest frame from the last stroke to the writing sheet against
    # a normal lesson frame of the same run (warm: the lesson was shown before; cold: a fresh one).
    value, items = counter("BM_LastStrokeToSheet/1", "ratio")
    longest, _ = counter("BM_LastStrokeToSheet/1", "longest_ms")
    normal, _ = counter("BM_LastStrokeToSheet/1", "normal_ms")
    cpu, _ = counter("BM_LastStrokeToSheet/1", "cpu_ratio")
    row("save", "saving the third writing: the longest frame from the last stroke to the writing sheet, "
        "in normal lesson frames", value, "ratio", "≤ 2", 2.0,
        f"longest {fmt(longest, 'ms')}, normal {fmt(normal, 'ms')}; main thread's processor time: "
        f"{fmt(cpu, 'ratio')}" if value is not None else "", items, temp="warm")
    value, items = counter("BM_LastStrokeToSheet/0", "ratio")
    row("savecold", "the same, the first writing of a fresh process", value, "ratio", "≤ 2", 2.0, "", items, temp="cold")

    # Retracting a slow 1,000-point stroke in the lesson: its worst frame against a normal frame.
    value, items = counter("BM_RetractSlowStroke", "ratio")
    worst, _ = counter("BM_RetractSlowStroke", "max_ms")
    normal, _ = counter("BM_RetractSlowStroke", "normal_ms")
    idle, _ = counter("BM_RetractSlowStroke", "normal_max_ms")
    frames, _ = counter("BM_RetractSlowStroke", "frames")
    cpu, _ = counter("BM_RetractSlowStroke", "cpu_ratio")
    row("retract", "retracting a 1,000-point stroke: the longest frame, in normal lesson frames", value, "ratio",
        "≤ 1.5", 1.5,
        f"{fmt(frames, 'count')} frames, worst {fmt(worst, 'ms')}, normal {fmt(normal, 'ms')} (worst idle frame "
        f"{fmt(idle, 'ms')}); main thread's processor time: {fmt(cpu, 'ratio')}" if value is not None else "",
        items, temp="warm")

    # --check-traces: the program on a real trace file, from exec to exit (cold: a fresh process).
    value, items = counter("BM_CheckTracesProgram/0/", "traces_per_s")
    peak, _ = counter("BM_CheckTracesProgram/0/", "peak_mb")
    n, _ = counter("BM_CheckTracesProgram/0/", "traces")
    size, _ = counter("BM_CheckTracesProgram/0/", "file_mb")
    facts = f"{fmt(n, 'count')} traces, a {fmt(size, 'MB')} file" if n is not None and size is not None else ""
    row("traces", "--check-traces: traces a second, the whole program from exec", value, "count", "≥ 10,000",
        10000.0, facts, items, lower_is_better=False, temp="cold")
    row("tracesmem", "--check-traces: peak memory of the whole program over that file", peak, "MB", "≤ 150 MB",
        150.0, facts, items, temp="cold")
    _, items = find(runs, "BM_CheckTracesLargeCourse")
    peak = median_ms(items, "peak_mb")
    if peak is None and error_of(items):
        rows.append(("traces2500", "--check-traces: peak memory, one trace for each of the 2,500 characters",
                     "skipped", "≤ 150 MB", None, error_of(items), "cold"))
    else:
        row("traces2500", "--check-traces: peak memory, one trace for each of the 2,500 characters", peak, "MB",
            "≤ 150 MB", 150.0, f"{fmt(median_ms(items, 'traces_per_s'), 'count')} traces a second" if peak else "",
            items, temp="cold")

    # Start to the first menu frame.
    _, items = find(runs, "BM_StartToFirstMenuFrame")
    shot = median_ms(find(runs, "BM_ProgramToScreenshot")[1])
    row("start", "start to the first menu frame (2048×1536, fresh process, from exec)", median_ms(items), "ms",
        "≤ 500 ms", 500.0, f"lianzi from exec to its exit after the first frame's screenshot: {fmt(shot, 'ms')}"
        if shot is not None else "", items, temp="cold")

    # Still screens, frames drawn only on change (warm: each stood ten seconds first).
    for arg, key, what in (("1/2048", "idlesettings", "settings"), ("5/2048", "idleappcenter",
                                                                     "the app center, its lists failed"),
                           ("6/2048", "idlegate", "the parental gate over settings"),
                           ("2/2048", "idlerecords", "the records browser"),
                           ("4/2048", "idlesheet", "the writing sheet after the save")):
        _, items = find(runs, f"BM_IdleScreen/{arg}/")
        value = median_ms(items, "presented_per_s")
        cpu = median_ms(items, "cpu_share_pct")
        always = median_ms(items, "always_cpu_share_pct")
        row(key, f"still screen, frames presented a second: {what} (2048×1536)", value, "count", "≤ 1", 1.0,
            f"processor share of a 60 Hz loop {cpu:.1f} %, {always:.1f} % drawing every frame"
            if cpu is not None and always is not None else "", items, temp="warm")
    for arg, key, what in (("0/2048", "idlemenu", "the main menu at 2048×1536"),
                           ("0/1024", "idlemenu1024", "the main menu at 1024×768"),
                           ("3/2048", "idlelesson", "a lesson at 2048×1536"),
                           ("3/1024", "idlelesson1024", "a lesson at 1024×768")):
        _, items = find(runs, f"BM_IdleScreen/{arg}/")
        cpu = median_ms(items, "cpu_share_pct")
        always = median_ms(items, "always_cpu_share_pct")
        presented = median_ms(items, "presented_per_s")
        rows.append((key, f"idle processor share: {what}, untouched", "–" if cpu is None else f"{cpu:.1f} %",
                     "measured and stated", None if cpu is None else True,
                     f"{presented:.0f} frames a second; {always:.1f} % drawing every frame"
                     if presented is not None and always is not None else (error_of(items) or ""), "warm"))

    # The records browser with a year of writings (warm).
    _, items = find(runs, "BM_RecordsBrowserYear")
    value = median_ms(items, "ratio")
    row("records", "records browser with a year of writings (3,660): its frame, in main-menu frames", value,
        "ratio", "≤ 1.5", 1.5, f"frame {fmt(median_ms(items, 'frame_ms'), 'ms')}, menu {fmt(median_ms(items, 'menu_ms'), 'ms')}"
        if value is not None else "", items, temp="warm")
    row("recordsopen", "records browser with a year of writings: opening, to its first frame", median_ms(items, "open_ms"),
        "ms", "≤ 200 ms", 200.0, f"until the shown pictures are in: {fmt(median_ms(items, 'settled_ms'), 'ms')}"
        if median_ms(items, "open_ms") is not None else "", items, temp="warm")

    # An answer from the HTTP cache.
    sizes = []
    for name, items in runs.items():
        if name.startswith("BM_CachedAnswer/") and "#" not in name:
            sizes.append((int(name.split("/")[1]), median_ms(items)))
    sizes.sort()
    if sizes:
        worst = max(v for _, v in sizes if v is not None)
        detail = ", ".join(f"{fmt(v, 'us')} for {n / 1024:.0f} KB" if n >= 1024 else f"{fmt(v, 'us')} for {n} B"
                           for n, v in sizes)
        row("http", "answer from the HTTP cache (slowest size)", worst, "ms", "≤ 1 ms", 1.0, detail, temp="warm")
    else:
        row("http", "answer from the HTTP cache", None, "ms", "≤ 1 ms", 1.0)

    now = datetime.datetime.now().astimezone()
    lines = [
        "# Benchmark results",
        "",
        f"Written by `scripts/bench` on {now:%Y-%m-%d %H:%M %Z}, commit {commit(root)}.",
        f"Machine: {machine()}.",
        "Release build, offscreen software renderer, no display, no sound card. Every figure is measured",
        "on the app's own screens as its own code builds them (the lesson as the grid opens it, the",
        "tour of the desktop program, the loader the first menu calls). Cold: in a fresh process that",
        "has loaded nothing before; warm: after the screen was shown and settled in the same process.",
        "Figures are medians (over repetitions where a benchmark repeats); the machine is shared and",
        "noisy, so differences of 10-20 % between runs mean nothing; ratios taken within one run (the",
        "lesson against a copy, 10,000 against 10 points) move less.",
        "",
        "## Against the goals",
        "",
        "| what | figure | goal | met | cold / warm | notes |",
        "|---|---|---|---|---|---|",
    ]
    for key, what, figure, goal, met, comment, temp in rows:
        mark = "yes" if met else ("**no**" if met is False else "–")
        lines.append(f"| {what} | {figure} | {goal} | {mark} | {temp} | {comment} |")
    lines.append("")
    lines.append("\"Ink visible the frame after the touch\" is a behaviour, checked by the writing pad's tests, not timed here.")

    misses = [(key, what) for key, what, _, _, met, _, _ in rows if met is False]
    if misses:
        lines += ["", "## Figures that miss their goal", ""]
        for key, what in misses:
            reason = MISSES.get(key, "No reason recorded yet: profile it (perf record on the benchmark) "
                                     "and write the reason into bench/results.py.")
            lines.append(f"- **{what}**: {reason}")
    unmeasured = [(what, comment) for _, what, figure, _, met, comment, _ in rows
                  if met is None and not comment.startswith("measured by")]
    if unmeasured:
        lines += ["", "## Not measured in this run", ""]
        for what, comment in unmeasured:
            lines.append(f"- {what}: {comment}")

    lines += ["", "## Trace quality against the peer", ""]
    table = os.path.join(folder, "trace_quality.md")
    if os.path.exists(table):
        with open(table, encoding="utf-8") as f:
            lines.append(f.read().strip())
        lines.append("")
        lines.append("How the traces are made and what K is: `bench/trace_quality/README.md`.")
    else:
        lines.append((note(folder, "trace_quality") or "not run in this pass") +
                     "; the last table is in `bench/trace_quality/README.md`.")

    lines += ["", "## Every benchmark", "", "| program | benchmark | median | counters |", "|---|---|---|---|"]
    for name in sorted(runs, key=lambda n: (runs[n][0]["program"], n)):
        if "#" in name:
            continue
        items = runs[name]
        err = error_of(items)
        counters = {k: v for k, v in items[0].items() if k not in (
            "name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
            "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index",
            "program", "error_occurred", "error_message", "label", "aggregate_name", "aggregate_unit")}
        text = ", ".join(f"{k} {float(v):.4g}" for k, v in counters.items())
        value = "error: " + err if err else fmt(median_ms(items), "ms")
        lines.append(f"| {items[0]['program']} | {name} | {value} | {text} |")

    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

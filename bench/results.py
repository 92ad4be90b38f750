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

# Why a figure misses its goal and what would close it; shown only when it misses.
MISSES = {
    "course": (
        "The load is bound by allocation: libplist first builds a node for every value of the "
        "1.9 MB binary list (about 290,000 nodes with the keys; the numbers are kept as text), the reader then "
        "copies them into the engine's values and frees libplist's tree, and the loader makes a "
        "reference-counted record per stroke, point and guide. {course_split} The profile of the "
        "read is mostly malloc and free. What would close it: a reader of binary "
        "lists that walks the bytes straight into values (no libplist tree), numbers stored as numbers "
        "by tools/coursegen, or building a character's strokes and guides when its lesson opens "
        "instead of for every character at start."
    ),
    "dataset": (
        "The same cause as the course's: {dataset_split} Closed by the same changes; building "
        "strokes only when a lesson opens would make it a read of the keys alone."
    ),
    "memory": (
        "Measured with /usr/bin/time: the program's libraries take about 20 MB; the started menu "
        "about 120 MB at 1024×768 and at 2048×1536 alike, of which the course is about 45 MB (its "
        "whole dictionary is kept for the run beside the records built from it); the tour then adds "
        "about 125 MB at 1024×768 and 210 MB at 2048×1536. What grows with the window are pictures "
        "and window-sized render textures, and the texture cache keeps every texture until the run "
        "ends (nothing calls its remove functions), so each screen's pictures stay after the screen "
        "is gone. What would close it: drop the textures no node uses when a scene is replaced (a "
        "removeUnusedTextures on the cache), and let the course loader drop its dictionary once the "
        "records are built (or build a character's strokes when its lesson opens)."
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

    def row(key, what, value, unit, goal, limit, comment="", items=None, lower_is_better=True):
        err = error_of(items or [])
        if value is None:
            rows.append((key, what, "not measured", goal, None, err or "benchmark missing"))
            return
        met = value <= limit if lower_is_better else value >= limit
        rows.append((key, what, fmt(value, unit), goal, met, comment))

    # Ink: pen cost per frame as the stroke grows.
    _, short = find(runs, "BM_PenFrame/10/")
    _, long_ = find(runs, "BM_PenFrame/10000/")
    t10, t10k = median_ms(short), median_ms(long_)
    ratio = t10k / t10 if t10 and t10k else None
    row("ink", "ink: pen cost per frame, 10,000 / 10 points", ratio, "ratio", "≤ 1.2", 1.2,
        f"{fmt(t10, 'us')} at 10 points, {fmt(t10k, 'us')} at 10,000" if ratio else "", short + long_)

    # Lesson screen frame, offscreen software render.
    for size, limit in (("2048/1536", 12.0), ("1024/768", 3.0)):
        _, items = find(runs, f"BM_LessonLikeScene/{size}")
        value = median_ms(items, "median_ms")
        if value is None:
            value = median_ms(items)
        row("lesson" + size, f"lesson screen frame at {size.replace('/', '×')} (lesson-shaped scene)",
            value, "ms", f"≤ {limit:g} ms", limit, "", items)

    # Saving the third writing.
    _, items = find(runs, "BM_SaveThirdWriting/1")
    row("save", "saving the third writing: longest frame", median_ms(items, "max_frame_ms"), "ms",
        "≤ 50 ms", 50.0, "", items)

    # Course load.
    _, items = find(runs, "BM_CourseLoad")
    chars = items[0].get("characters") if items else None
    _, read_items = find(runs, "BM_CourseFileRead")
    load_ms, read_ms = median_ms(items), median_ms(read_items)
    facts = {"course_split": "", "dataset_split": ""}
    if load_ms and read_ms:
        facts["course_split"] = (f"Reading the file alone (BM_CourseFileRead) takes {read_ms:.0f} ms of the "
                                 f"{load_ms:.0f} ms.")
    row("course", f"course load, the course ({chars:.0f} characters)" if chars else "course load, the course",
        median_ms(items), "ms", "≤ 30 ms", 30.0, "", items)
    _, items = find(runs, "BM_WholeDataSetLoad")
    chars = items[0].get("characters") if items and not error_of(items) else None
    skipped = note(folder, "dataset")
    what = f"course load, the whole data set ({chars:.0f} characters)" if chars else "course load, the whole data set"
    if skipped and not chars:
        rows.append(("dataset", what, "skipped", "≤ 1 s", None, skipped))
    else:
        row("dataset", what, median_ms(items), "ms", "≤ 1 s", 1000.0, "", items)
        whole_ms = median_ms(items)
        course_chars = find(runs, "BM_CourseLoad")[1]
        course_chars = course_chars[0].get("characters") if course_chars else None
        if whole_ms and chars and load_ms and course_chars:
            facts["dataset_split"] = (f"{whole_ms / chars:.2f} ms a character against "
                                      f"{load_ms / course_chars:.2f} ms in the course.")

    # Start to the first menu frame.
    _, items = find(runs, "BM_StartToFirstMenuFrame")
    row("start", "start to the first menu frame (2048×1536, fresh process)", median_ms(items), "ms",
        "≤ 500 ms", 500.0, "exec and dynamic linking not included", items)

    # Peak memory during a lesson.
    _, items = find(runs, "BM_PeakMemoryOfALesson")
    label = items[0].get("label", "") if items else ""
    row("memory", "peak memory during a lesson at 2048×1536" + (f" ({label})" if label else ""),
        median_ms(items, "peak_mb"), "MB", "≤ 200 MB", 200.0, "", items)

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
        row("http", "answer from the HTTP cache (slowest size)", worst, "ms", "≤ 1 ms", 1.0, detail)
    else:
        row("http", "answer from the HTTP cache", None, "ms", "≤ 1 ms", 1.0)

    now = datetime.datetime.now().astimezone()
    lines = [
        "# Benchmark results",
        "",
        f"Written by `scripts/bench` on {now:%Y-%m-%d %H:%M %Z}, commit {commit(root)}.",
        f"Machine: {machine()}.",
        "Release-type build (RelWithDebInfo), offscreen software renderer, no display, no sound card.",
        "Figures are medians (over repetitions where a benchmark repeats); the machine is shared and",
        "noisy, so differences of 10-20 % between runs mean nothing.",
        "",
        "## Against the goals",
        "",
        "| what | figure | goal | met | notes |",
        "|---|---|---|---|---|",
    ]
    for key, what, figure, goal, met, comment in rows:
        mark = "yes" if met else ("**no**" if met is False else "–")
        lines.append(f"| {what} | {figure} | {goal} | {mark} | {comment} |")
    lines.append("")
    lines.append("\"Ink visible the frame after the touch\" is a behaviour, checked by the writing pad's tests, not timed here.")

    misses = [(key, what) for key, what, _, _, met, _ in rows if met is False]
    if misses:
        lines += ["", "## Figures that miss their goal", ""]
        for key, what in misses:
            reason = MISSES.get(key, "No reason recorded yet: profile it (perf record on the benchmark) "
                                     "and write the reason into bench/results.py.").format(**facts)
            lines.append(f"- **{what}**: {reason}")
    unmeasured = [(what, comment) for _, what, figure, _, met, comment in rows if met is None]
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

#!/usr/bin/env python3
"""Turns the JSON files of run-all.sh into the one table of bench/README.md.

Each program ran several times (run-<n>/<program>.json); a figure is the
median over the runs of each run's own median. Columns: ours, the baseline it
is compared with (the same statement straight on SQLite, ReadBarcode alone,
the bare insert; for bench_app the figures measured by hand), their ratio,
and for the largest scale of a read the growth of ours from the smallest
scale.
"""

import json
import pathlib
import statistics
import sys

# Counter names: (ours, baseline, unit) in the order they are looked for.
COUNTERS = [
    ("ours_ms", "direct_ms", "ms"),
    ("median_ms", "direct_median_ms", "ms"),
    ("median_us", "direct_median_us", "µs"),
    ("median_us", "readbarcode_median_us", "µs"),
    ("tracked_ms", "direct_ms", "ms"),
    ("median_us", None, "µs"),
    ("median_ms", None, "ms"),
]


def number(value):
    """Three significant digits, whole numbers from 1,000 on."""
    return f"{value:,.0f}" if value >= 1000 else f"{value:.3g}"


def split_scale(name):
    """'Members/first/100000' -> ('Members/first', 100000.0); no scale -> (name, None).
    Google Benchmark's own parts (iterations:9, manual_time) are left out."""
    name = "/".join(p for p in name.split("/") if ":" not in p and p not in ("manual_time", "real_time"))
    head, _, tail = name.rpartition("/")
    try:
        return head, float(tail)
    except ValueError:
        return name, None


def figures(entry):
    counters = {k: v for k, v in entry.items() if isinstance(v, (int, float))}
    for ours, base, unit in COUNTERS:
        if ours in counters and (base is None or base in counters):
            return counters[ours], counters.get(base) if base else None, unit
    return None


def read_runs(folder, program):
    runs = []
    for path in sorted(folder.glob(f"run-*/{program}.json")):
        try:
            runs.append(json.loads(path.read_text())["benchmarks"])
        except (ValueError, KeyError):
            continue
    return runs


def sync_rows(runs, sizes):
    """bench_sync: each benchmark's time against PlainInsert of the same rows."""
    times = {}
    extra = {}
    for run in runs:
        for entry in run:
            name, _, index = entry["name"].partition("/")
            index = int(index.split("/")[0]) if index else 0
            rows = sizes[index] if index < len(sizes) else index
            times.setdefault((name, rows), []).append(entry["real_time"])
            if "client_mb" in entry:
                extra.setdefault((name, rows), []).append(entry["client_mb"])
    out = []
    names = ["PlainInsertPerPage", "Merge", "MergeOneTransaction", "Upload", "DownloadAndMerge"]
    for name in names:
        previous = None
        for rows in sizes:
            if (name, rows) not in times:
                continue
            ours = statistics.median(times[(name, rows)])
            plain = times.get(("PlainInsert", rows))
            base = statistics.median(plain) if plain else None
            growth = f"×{ours / previous[1]:.2f} for ×{rows / previous[0]:g} rows" if previous else ""
            mb = extra.get((name, rows))
            note = f", client +{statistics.median(mb):.0f} MB" if mb else ""
            out.append((f"{name} vs PlainInsert{note}", f"{rows:,}", ours, base, "ms", growth))
            previous = (rows, ours)
    return out


def app_rows(runs):
    """bench_app: start-up and resident memory beside the figures measured by
    hand (ref_low_*, ref_high_*); the ratio is ours / the upper one."""
    got = {}
    for run in runs:
        for entry in run:
            if entry.get("run_type") == "aggregate" or entry.get("error_occurred"):
                continue
            name = "/".join(p for p in entry["name"].split("/") if ":" not in p and p != "manual_time")
            got.setdefault(name, []).append(entry)
    out = []
    for name, entries in got.items():
        parts = name.split("/")

        def med(key):
            values = [e[key] for e in entries if key in e]
            return statistics.median(values) if values else None

        if parts[0] == "StartUp":
            platform = parts[2]
            scale = f"{int(parts[3]):,} members" if len(parts) > 3 else "empty folder"
            screen = "main layout" if parts[1] == "signed_in" else "login screen"
            ref = (med("ref_low_ms"), med("ref_high_ms"), "ms")
            out.append((f"start-up to first frame, {screen} ({platform})", scale, med("ours_ms"), ref))
            # Shown apart when the first frame is not yet the screen the start leads to.
            if (med("first_frame_is_screen") or 0) < 1:
                out.append((f"start-up to first frame showing the {screen} ({platform})", scale, med("screen_ms"), ref))
        elif parts[0] == "Memory":
            platform = parts[1]
            scale = f"{int(parts[2]):,} members"
            ref = (med("ref_low_mb"), med("ref_high_mb"), "MB")
            scrolled = med("members_scrolled") or 0
            what = f"every section, {scrolled:,.0f} members scrolled"
            out.append((f"VmRSS, {what} ({platform})", scale, med("rss_mb"), ref))
            out.append((f"VmHWM, {what} ({platform})", scale, med("hwm_mb"), ref))
            # A click on a section must show its first page within 200 ms.
            click = (None, 200, "ms")
            for key, visit in (("show_first_max_ms", "first visit"), ("show_again_max_ms", "coming back")):
                out.append((f"click to a section's first page, slowest of the ten, {visit} ({platform})",
                            scale, med(key), click))
    return out


def program_rows(runs):
    medians = {}
    order = []
    for run in runs:
        for entry in run:
            if entry.get("run_type") == "aggregate":
                continue
            got = figures(entry)
            if not got:
                continue
            if entry["name"] not in medians:
                order.append(entry["name"])
            medians.setdefault(entry["name"], []).append(got)
    by_read = {}
    for name in order:
        read, scale = split_scale(name)
        by_read.setdefault(read, []).append((scale, name))
    out = []
    for read, scaled in by_read.items():
        scaled.sort(key=lambda s: (s[0] is None, s[0] or 0))
        smallest = None
        for i, (scale, name) in enumerate(scaled):
            got = medians[name]
            ours = statistics.median(g[0] for g in got)
            bases = [g[1] for g in got if g[1] is not None]
            base = statistics.median(bases) if bases else None
            unit = got[0][2]
            growth = ""
            # A scale of 0 is an argument index, not a size: no growth from it.
            if smallest and smallest[0] and i == len(scaled) - 1 and scale is not None:
                growth = f"×{ours / smallest[1]:.2f} for ×{scale / smallest[0]:g}"
            if scale is not None and smallest is None:
                smallest = (scale, ours)
            out.append((read, f"{scale:g}" if scale is not None else "", ours, base, unit, growth))
    return out


def main():
    folder = pathlib.Path(sys.argv[1])
    commands = {}
    for program in sys.argv[2:]:
        path = folder / f"{program}.command"
        if path.exists():
            commands[program] = path.read_text().strip()
    print("| program | read | scale | ours | baseline | ratio | growth of ours | command |")
    print("|---|---|---|---:|---:|---:|---|---|")
    for program, command in commands.items():
        runs = read_runs(folder, program)
        if not runs:
            continue
        if program == "bench_app":
            for read, scale, ours, (low, high, unit) in app_rows(runs):
                if ours is None:
                    continue
                ratio = f"{ours / high:.2f}" if high else ""
                base = (f"{number(low)}–{number(high)} {unit}" if low else f"≤ {number(high)} {unit}") if high else ""
                print(f"| {program} | {read} | {scale} | {number(ours)} {unit} | {base} | {ratio} |  | `{command}` |")
            continue
        if program == "bench_sync":
            sizes = [int(s) for s in command.split("--rows=")[1].split()[0].split(",")]
            rows = sync_rows(runs, sizes)
        else:
            rows = program_rows(runs)
        for read, scale, ours, base, unit, growth in rows:
            ratio = f"{ours / base:.2f}" if base else ""
            base_text = f"{number(base)} {unit}" if base else ""
            print(f"| {program} | {read} | {scale} | {number(ours)} {unit} | {base_text} | {ratio} | {growth} | `{command}` |")


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# Runs every benchmark program RUNS times (default 2) from the release build
# (cmake --preset bench && cmake --build build/bench -j2) and writes the one
# table of figures into bench/README.md, between its table markers.
#
#   bench/run-all.sh                  every program at its two scales below
#   ONLY="bench_members bench_sync" bench/run-all.sh   some programs
#   SYNC_ROWS=10000,100000,1000000 bench/run-all.sh    the long sync run
#
# Generated data files are kept in $FILES (default build/bench/bench-files)
# and reused; results stay in $OUT, so a run of some programs keeps the
# others' last figures in the table. The load of the machine is written under the table, since a
# busy machine slows both sides of a ratio, but not equally.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BUILD:-build/bench}
RUNS=${RUNS:-2}
FILES=${FILES:-$BUILD/bench-files}
OUT=${OUT:-$BUILD/bench-results}
SYNC_ROWS=${SYNC_ROWS:-10000,100000}
mkdir -p "$FILES" "$OUT"

# program -> arguments. Two scales each, so every read shows its growth.
declare -A ARGS=(
    [bench_members]="--scales=10000,100000 --files=$FILES"
    [bench_subscriptions]="--scales=20000,200000 --files=$FILES"
    [bench_frontdesk]="--members=100000 --memberships=200000 --attendance-small=20000 --attendance=200000 --files=$FILES"
    [bench_facility]="--scales=0.1,1 --files=$FILES"
    [bench_reports]="--scales=0.01,0.1 --files=$FILES"
    [bench_data]=""
    [bench_sync]="--rows=$SYNC_ROWS"
    [bench_app]="--scales=100000 --files=$FILES"
)
ORDER="bench_members bench_subscriptions bench_frontdesk bench_facility bench_reports bench_data bench_sync bench_app"
ONLY=${ONLY:-$ORDER}

for program in $ORDER; do
    case " $ONLY " in *" $program "*) ;; *) continue ;; esac
    exe=$(find "$BUILD" -name "$program" -type f -executable | head -n 1)
    if [ -z "$exe" ]; then
        echo "run-all: $program is not built in $BUILD" >&2
        continue
    fi
    for run in $(seq 1 "$RUNS"); do
        mkdir -p "$OUT/run-$run"
        echo "run-all: $program, run $run of $RUNS" >&2
        # Benchmarks report, they never fail: a crash leaves its row out.
        TZ=:/etc/localtime QT_QPA_PLATFORM=offscreen "$exe" ${ARGS[$program]} \
            --benchmark_out="$OUT/run-$run/$program.json" --benchmark_out_format=json \
            > "$OUT/run-$run/$program.log" 2>&1 || echo "run-all: $program exited with $?" >&2
    done
    # The command as the table shows it (files folder shortened).
    echo "$program ${ARGS[$program]//$FILES/DIR}" > "$OUT/$program.command"
done

table=$(python3 bench/bench-table.py "$OUT" $ORDER)
load="Measured $(date -u '+%Y-%m-%d %H:%M UTC'), $RUNS runs (medians), load average at the end: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores."
# Programs with no results in $OUT (a fresh build folder, a run of some
# programs) keep their rows from the table as it was, said under the table.
python3 - "$table" "$load" $ORDER <<'EOF'
import pathlib, sys
readme = pathlib.Path("bench/README.md")
text = readme.read_text()
start, end = "<!-- figures: start -->", "<!-- figures: end -->"
head, _, rest = text.partition(start)
old, _, tail = rest.partition(end)
table, load, order = sys.argv[1], sys.argv[2], sys.argv[3:]

def rows_by_program(lines):
    out = {}
    for line in lines:
        cells = [c.strip() for c in line.split("|")]
        if line.startswith("| ") and len(cells) > 2 and cells[1] != "program":
            out.setdefault(cells[1], []).append(line)
    return out

new_lines = table.splitlines()
header = [l for l in new_lines if l.startswith("| program") or l.startswith("|---")]
new_rows = rows_by_program(new_lines)
old_lines = old.strip().splitlines()
old_rows = rows_by_program(old_lines)
kept = [p for p in order if p not in new_rows and p in old_rows]
rows = []
for program in order:
    rows += new_rows.get(program) or old_rows.get(program, [])
notes = [load]
# A note of an earlier partial run stays while its programs' rows do.
for line in old_lines:
    if line.startswith("Rows of "):
        named = line.removeprefix("Rows of ").split(" kept ")[0].split(", ")
        if all(p in kept for p in named):
            notes.append(line)
            kept = [p for p in kept if p not in named]
if kept:
    earlier = next((l for l in old_lines if l.startswith("Measured")), "an earlier run.")
    notes.append(f"Rows of {', '.join(kept)} kept from earlier runs of this script; the table's line before: {earlier}")
body = "\n".join(header + rows)
readme.write_text(f"{head}{start}\n{body}\n\n" + "\n\n".join(notes) + f"\n{end}{tail}")
EOF
echo "run-all: table written to bench/README.md" >&2

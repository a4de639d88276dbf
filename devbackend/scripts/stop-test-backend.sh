#!/usr/bin/env bash
# Stops the test backend started by start-test-backend.sh; it stops its
# PostgreSQL on the way out.
set -uo pipefail

run=$1
pidfile="$run/devbackend.pid"
[ -f "$pidfile" ] || exit 0
pid=$(cat "$pidfile")

# Only our own backend: the pid file may be stale and the number reused.
if kill -0 "$pid" 2>/dev/null && tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null | grep -q trelvo-devbackend; then
    kill -TERM "$pid"
    for _ in $(seq 1 600); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "The test backend did not stop; killing it." >&2
        kill -KILL "$pid" 2>/dev/null || true
    fi
fi
rm -f "$pidfile" "$run/ready.json"
echo "Test backend stopped."

# Under the sanitizers the backend's own reports land in its log, which no
# test reads: they fail the run here.
if grep -qE '^(==[0-9]+==ERROR: (AddressSanitizer|LeakSanitizer)|.*runtime error: )' "$run/devbackend.log" 2>/dev/null; then
    echo "The test backend reported memory errors or undefined behaviour:" >&2
    cat "$run/devbackend.log" >&2
    exit 1
fi

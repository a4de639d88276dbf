#!/usr/bin/env bash
# Starts the local backend for the tests of a CTest run (the "devbackend"
# fixture): fresh data folder, free port, admin endpoints on, cheap password
# hashing. Waits until it serves; on failure prints its log and leaves nothing
# running. The backend also stops by itself when the CTest process ends.
set -euo pipefail

exe=$1
run=$2

bash "$(dirname "$0")/stop-test-backend.sh" "$run" >/dev/null 2>&1 || true
rm -rf "$run"
mkdir -p "$run"
chmod 755 "$run"

# The parent of this script is the CTest process.
watched=$PPID

setsid "$exe" --data "$run/data" --port 0 --ready-file "$run/ready.json" --enable-admin \
    --pbkdf2-iterations 1000 --sign-in-failures 3 --sign-in-window 300 --temporary \
    --exit-with-pid "$watched" \
    </dev/null >"$run/devbackend.log" 2>&1 &
pid=$!
echo "$pid" >"$run/devbackend.pid"

for _ in $(seq 1 2000); do
    if [ -s "$run/ready.json" ]; then
        echo "Test backend ready (pid $pid): $(cat "$run/ready.json")"
        exit 0
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
        echo "The test backend exited before it was ready:" >&2
        cat "$run/devbackend.log" >&2
        exit 1
    fi
    sleep 0.1
done

echo "The test backend did not become ready in time:" >&2
cat "$run/devbackend.log" >&2
bash "$(dirname "$0")/stop-test-backend.sh" "$run" || true
exit 1

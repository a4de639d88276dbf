#!/usr/bin/env bash
# Installs the packages, builds Trelvo, starts the local backend with a demo
# account, fills that account with a demo gym and opens the application. Data
# of this demo lives in ./run/.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"

demo_email="${TRELVO_DEMO_EMAIL:-demo@trelvo.app}"
demo_password="${TRELVO_DEMO_PASSWORD:-Demo-Trelvo-2026}"
port=54321

bash tools/install-deps.sh
cmake --preset release
cmake --build --preset release

mkdir -p run/app
backend="$root/build/release/devbackend/trelvo-devbackend"
rm -f run/backend-ready.json
"$backend" --data "$root/run/backend" --port "$port" \
    --add-user "$demo_email" "$demo_password" \
    --ready-file "$root/run/backend-ready.json" > run/backend.log 2>&1 &
backend_pid=$!
trap 'kill "$backend_pid" 2>/dev/null || true; wait "$backend_pid" 2>/dev/null || true' EXIT

for _ in $(seq 1 120); do
    [ -s run/backend-ready.json ] && break
    if ! kill -0 "$backend_pid" 2>/dev/null; then
        echo "The local backend did not start; see run/backend.log" >&2
        exit 1
    fi
    sleep 0.5
done
[ -s run/backend-ready.json ] || { echo "The local backend did not become ready; see run/backend.log" >&2; exit 1; }

# The demo account's gym goes in through the backend's API, so the application
# receives it with its first sync after signing in. The same rows each time:
# a second run moves their dates to today instead of adding more.
echo "Filling the demo gym of $demo_email (members with photos, subscriptions, check-ins, lockers, shop)..."
if "$root/build/release/tools/trelvo-seed-demo" --url "http://127.0.0.1:$port" \
    --email "$demo_email" --password "$demo_password" > run/seed.log 2>&1; then
    tail -n 1 run/seed.log
else
    echo "Could not fill the demo gym (see run/seed.log); the application starts with the account as it is." >&2
fi

cat <<MSG

  Local backend:  http://127.0.0.1:$port   (log: run/backend.log)
  Demo account:   $demo_email
  Password:       $demo_password

MSG

# The demo's data folder is run/data, not the user's own (a database an
# earlier demo left in run/app/databases is moved there at the first start).
cd run/app
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    "$root/build/release/src/trelvo" --data-dir "$root/run/data"
else
    echo "No display found: running the application under Xvfb (close with Ctrl+C)."
    echo "To see it, render screens with tools/shots.sh (see README)."
    xvfb-run -a -s "-screen 0 1280x800x24" "$root/build/release/src/trelvo" --data-dir "$root/run/data"
fi

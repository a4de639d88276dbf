#!/usr/bin/env bash
# Builds the asan preset (AddressSanitizer + UBSan) and runs tests under it:
# any memory error, leak or undefined behaviour fails the test that hit it.
#
#   bash tools/sanitize.sh          the data, sync unit, front-desk and
#                                   membership tests (what CI runs)
#   bash tools/sanitize.sh --all    every test, the local backend included
#
# Leaks and reports that belong to system libraries are listed, each with its
# reason, in tools/sanitizers/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/asan

all=0
[ "${1:-}" = "--all" ] && all=1

cmake --preset asan
if [ "$all" -eq 1 ]; then
    select=()
    cmake --build --preset asan
else
    # CI's hour has room for a cold sanitizer build of these parts only.
    select=(-L '^(data|sync|frontdesk|membership)$' -LE '^backend$')
    # Test names are their targets' names.
    mapfile -t targets < <(ctest --test-dir "$build" -N "${select[@]}" 2>/dev/null |
        sed -n 's/^ *Test *#[0-9]*: *//p')
    if [ "${#targets[@]}" -eq 0 ]; then
        echo "sanitize: no test matched ${select[*]}" >&2
        exit 1
    fi
    cmake --build --preset asan --target "${targets[@]}"
fi

# The asan test preset sets the sanitizers' options (the first report stops
# the test, leaks are checked, the suppression files are read).
ctest --preset asan "${select[@]}"

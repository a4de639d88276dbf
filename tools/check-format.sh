#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what .clang-format makes of it,
# and names each such file. Fix with: clang-format -i <file>
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.cc')
# One clang-format run over all files; each difference is reported as
# "<file>:<line>:<col>: error: ...", so the file names come from those lines.
mapfile -t bad < <(clang-format --dry-run -Werror "${files[@]}" 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' | sort -u)

if ((${#bad[@]})); then
    echo "Not formatted with .clang-format (${#bad[@]} files):" >&2
    printf '  %s\n' "${bad[@]}" >&2
    echo "Fix with: clang-format -i <file>" >&2
    exit 1
fi
echo "check-format: ${#files[@]} C++ files formatted"

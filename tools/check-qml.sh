#!/usr/bin/env bash
# Lints every QML file of the Trelvo module with qmllint, using the build's
# own import paths and resources (the trelvo_qmllint target Qt generates), and
# the settings in .qmllint.ini. Any warning fails the check.
#
#   bash tools/check-qml.sh [build-dir]      (default: build/ci, configured)
#
# A line qmllint gets wrong is exempted on that line alone, with its reason
# above it: `// qmllint disable <category>` at the end of the line.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/ci}"
if [ ! -f "$build/build.ninja" ]; then
    echo "check-qml: $build is not a configured build (run tools/test.sh or cmake --preset ci first)" >&2
    exit 2
fi
if ! cmake --build "$build" --target trelvo_qmllint; then
    echo "check-qml: qmllint found problems (warnings above)" >&2
    exit 1
fi
echo "check-qml: no qmllint warnings"

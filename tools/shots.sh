#!/usr/bin/env bash
# Renders the screens to PNG files in English and Persian at a narrow and a
# wide window size:  bash tools/shots.sh [build-dir] [out-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
out="${2:-shots}"
shot="$build/tools/trelvo-shot"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen

sizes=("500x900" "1200x800")
for locale in en fa; do
    for size in "${sizes[@]}"; do
        tag="$locale-${size%%x*}"
        "$shot" --out "$out/login-$tag.png" --locale "$locale" --size "$size"
        "$shot" --out "$out/main-$tag.png" --locale "$locale" --size "$size" --signed-in
        "$shot" --out "$out/checkin-$tag.png" --locale "$locale" --size "$size" --signed-in --route /checkin
        for tab in 1 2 3 4 5 6 7 8 9; do
            "$shot" --out "$out/tab$tab-$tag.png" --locale "$locale" --size "$size" --signed-in --tab "$tab"
        done
    done
done

# The dashboard and the attendance log, empty and on the demo gym, at three widths.
for locale in en fa; do
    for size in "500x900" "900x900" "1400x900"; do
        tag="$locale-${size%%x*}"
        for tab in 0 3; do
            "$shot" --out "$out/reports$tab-empty-$tag.png" --locale "$locale" --size "$size" --signed-in --tab "$tab"
            "$shot" --out "$out/reports$tab-demo-$tag.png" --locale "$locale" --size "$size" --demo --tab "$tab"
        done
    done
done

# The confirmations of logout and of restore.
for locale in en fa; do
    for size in "${sizes[@]}"; do
        tag="$locale-${size%%x*}"
        "$shot" --out "$out/logout-confirm-$tag.png" --locale "$locale" --size "$size" --demo --dialog logout-confirm
        "$shot" --out "$out/restore-confirm-$tag.png" --locale "$locale" --size "$size" --demo --tab 9 --dialog restore-confirm
    done
done

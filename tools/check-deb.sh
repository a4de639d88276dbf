#!/usr/bin/env bash
# Makes the Debian package from a build tree and proves it: unpacked into a
# scratch root, the installed program starts (offscreen, from an unrelated
# folder, with a fresh data folder whose name has spaces and non-Latin
# letters), reaches the login screen and makes its database in that folder.
#
#   bash tools/check-deb.sh [build-dir]        (default: build/ci)
#   CHECK_DEB_KEEP=folder bash tools/check-deb.sh   (keeps the package and its log)
#
# The build tree is reused as it is (CI's own build); cpack only installs the
# program's "Runtime" component into its staging folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
build="${1:-build/ci}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
[ -f "$build/CPackConfig.cmake" ] || { echo "check-deb: configure and build $build first" >&2; exit 2; }
for tool in cpack dpkg-deb dpkg-shlibdeps readelf; do
    command -v "$tool" >/dev/null || { echo "check-deb: $tool is needed" >&2; exit 2; }
done

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check-deb: $*" >&2; [ -f "$scratch/run.log" ] && sed 's/^/  | /' "$scratch/run.log" >&2; exit 1; }

echo "check-deb: making the package..."
cmake --build "$build" --target trelvo_exe trelvo_icons >/dev/null
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/package" >"$scratch/cpack.log" 2>&1) ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb="$(find "$scratch/package" -maxdepth 1 -name '*.deb' | head -n 1)"
[ -n "$deb" ] || fail "cpack made no .deb"
echo "check-deb: $(basename "$deb"), $(du -h "$deb" | cut -f1)"

# What it holds: the program, its desktop entry and icons, the licences; no
# development tools.
contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for wanted in ./usr/bin/trelvo ./usr/share/applications/trelvo.desktop \
    ./usr/share/icons/hicolor/scalable/apps/trelvo.svg ./usr/share/doc/trelvo/copyright \
    ./usr/share/doc/trelvo/LICENSE-Inter.txt ./usr/share/doc/trelvo/LICENSE-MaterialIcons.txt; do
    grep -qx -- "$wanted" <<<"$contents" || fail "the package lacks $wanted"
done
for size in 16 24 32 48 64 128 256; do
    grep -qx -- "./usr/share/icons/hicolor/${size}x${size}/apps/trelvo.png" <<<"$contents" ||
        fail "the package lacks the ${size}x${size} icon"
done
if grep -E '/(trelvo-devbackend|trelvo-shot|trelvo-seed-demo|trelvo-icons|tst_[a-z_]+)$' <<<"$contents"; then
    fail "development programs went into the package"
fi

# Its dependencies: the libraries found by dpkg-shlibdeps and the run-time
# packages named in packaging/CMakeLists.txt. Each named one must be on
# tools/debian-packages.txt, and each must be installed here, where the
# program is about to run (so the names are real and complete enough).
depends="$(dpkg-deb -f "$deb" Depends)"
echo "check-deb: Depends: $depends"
listed="$(grep -v '^\s*#' tools/debian-packages.txt | tr -s ' \t' '\n')"
while IFS= read -r dep; do
    name="$(sed -E 's/^\s*([^ (|]+).*/\1/' <<<"$dep")"
    [ -n "$name" ] || continue
    dpkg-query -W -f='${Status}' "$name" 2>/dev/null | grep -q 'install ok installed' ||
        fail "depends on $name, which is not installed here"
    case "$name" in
        qml6-module-* | qt6-*-plugins | gstreamer* | ca-certificates | adwaita-icon-theme | libxcursor1)
            grep -qx -- "$name" <<<"$listed" || fail "depends on $name, which tools/debian-packages.txt lacks" ;;
    esac
done < <(tr ',' '\n' <<<"$depends")
for module in qml6-module-qtquick-controls qml6-module-qtcharts qml6-module-qtmultimedia libqt6quick6 libzip4; do
    grep -q "\b$module\b" <<<"$depends" || fail "Depends lacks $module"
done

# Installed as a package would be: the unpacked tree, no RPATH into a build.
dpkg -x "$deb" "$scratch/root"
program="$scratch/root/usr/bin/trelvo"
if readelf -d "$program" | grep -E '\((RPATH|RUNPATH)\)'; then
    fail "the installed program carries an RPATH"
fi
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$scratch/root/usr/share/applications/trelvo.desktop" || fail "the desktop entry is not valid"
fi

# A user of its own: home, preferences and a data folder nobody used yet,
# started from a folder that is neither.
data="$scratch/Gym data داده‌ها"
mkdir -p "$scratch/home" "$scratch/elsewhere"
echo "check-deb: starting the installed program..."
(cd "$scratch/elsewhere" && env -u XDG_DATA_HOME HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
    QT_QPA_PLATFORM=offscreen TRELVO_DATA_DIR="$data" \
    timeout 120 "$program" --quit-after-start >"$scratch/run.log" 2>&1) || fail "the installed program did not start"
grep -q "showing loginScreen" "$scratch/run.log" || fail "the installed program did not reach the login screen"
grep -qF "database ready at $data/gym_management.db" "$scratch/run.log" || fail "no database ready in $data"
[ -s "$data/gym_management.db" ] || fail "no database file in $data"
[ ! -e "$scratch/elsewhere/databases" ] || fail "a database folder was made in the working folder"
[ ! -e "$scratch/home/.local/share/Trelvo" ] || fail "data went to the user's folder instead of $data"

if [ -n "${CHECK_DEB_KEEP:-}" ]; then
    mkdir -p "$CHECK_DEB_KEEP" && cp "$deb" "$scratch/run.log" "$CHECK_DEB_KEEP/"
fi
echo "check-deb: the package installs, starts at the login screen and keeps its data in TRELVO_DATA_DIR"

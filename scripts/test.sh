#!/usr/bin/env bash
# Builds everything and runs every test: the unit and widget tests (also under AddressSanitizer,
# UndefinedBehaviorSanitizer and LeakSanitizer, and as Windows programs under Wine) and the
# end-to-end tests on a private virtual X display, one of which installs the Debian package on
# this machine and removes it again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/install-deps.sh"

# Every run builds its trees afresh (CI starts from a clean clone): a compiler cache shared by the
# runs on this machine makes the later ones quick. Paths under the clone count as relative, so
# clones in other folders share it.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
cached=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# Qt for Windows is built once per machine (scripts/build-windows-qt.sh). Where it is missing it
# builds first, in the background, while the Linux trees build and their tests run, which mostly
# wait: at the lowest priority, so that it takes every moment of the cores the rest leaves and
# none that the tests' timing needs.
qt_output=$(mktemp)
qt_report=$(mktemp)
nice -n 19 "$root/scripts/build-windows-qt.sh" >"$qt_output" 2>"$qt_report" &
qt_job=$!

# A Debian 13 tree with GNOME Shell 48, where the GNOME tests run once more, and one with KWin and
# the portal of Plasma 6.3, where the Plasma tests run, are made once per machine too
# (scripts/make-debian13-root.sh): in the background as well, mostly a download.
debian13_output=$(mktemp)
debian13_report=$(mktemp)
nice -n 19 ionice -c3 "$root/scripts/make-debian13-root.sh" >"$debian13_output" 2>"$debian13_report" &
debian13_job=$!
plasma_output=$(mktemp)
plasma_report=$(mktemp)
nice -n 19 ionice -c3 "$root/scripts/make-debian13-root.sh" plasma >"$plasma_output" \
    2>"$plasma_report" &
plasma_job=$!

# The Debian package (linted as it is made), which one of the end-to-end tests installs.
"$root/scripts/package-linux.sh"
package=$(ls -t "$root"/dist/zelvar-hotkey_*_amd64.deb | head -n1)

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cached[@]}" \
    -DZELVAR_WINDOWS_BUILD_DIR="$root/build-windows" -DZELVAR_PACKAGE_DEB="$package" >/dev/null
cmake --build "$root/build" -j"$jobs"

cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DZELVAR_SANITIZE=ON "${cached[@]}" \
    -DZELVAR_DISPLAY_TESTS=OFF -DZELVAR_BUILD_GUI=ON >/dev/null
cmake --build "$root/build-asan" -j"$jobs"

# The fuzz targets, built with clang and libFuzzer; each runs for a few seconds below.
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cached[@]}" \
    -DZELVAR_FUZZ=ON -DZELVAR_FUZZ_SECONDS=5 >/dev/null
cmake --build "$root/build-fuzz" -j"$jobs"

# The tests make the desktops they need: a developer's own session (sway's socket, a Wayland
# compositor) would choose the listener's layer and its notices for them.
unset SWAYSOCK WAYLAND_DISPLAY XDG_SESSION_TYPE
source "$root/scripts/start-xvfb.sh"
echo "Testing on virtual display $DISPLAY"

status=0
echo "== unit and widget tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$root/build-asan" -L "unit|gui" --output-on-failure \
    -j"$jobs" || status=1
echo "== fuzz targets"
ctest --test-dir "$root/build-fuzz" --output-on-failure -j"$jobs" || status=1
echo "== unit, widget and end-to-end tests"
ctest --test-dir "$root/build" -LE "wine|plasma" --output-on-failure -j"$jobs" || status=1

# The tests of one label in a Debian 13 tree, once its making (job) has ended: the variable
# names the tree that the making printed last.
test_in_tree() {
    local label=$1 variable=$2 job=$3 output=$4 report=$5
    if wait "$job"; then
        env "$variable=$(tail -n 1 "$output")" \
            ctest --test-dir "$root/build" -L "$label" --output-on-failure -j"$jobs" || status=1
    else
        cat "$report" >&2
        status=1
    fi
    rm -f "$output" "$report"
}
echo "== GNOME 48 (Debian 13) tests"
test_in_tree gnome ZELVAR_GNOME_ROOT "$debian13_job" "$debian13_output" "$debian13_report"
echo "== Plasma 6.3 (Debian 13) tests"
test_in_tree plasma ZELVAR_PLASMA_ROOT "$plasma_job" "$plasma_output" "$plasma_report"

echo "== Qt for Windows"
if ! wait "$qt_job"; then
    cat "$qt_report" >&2
    exit 1
fi
cat "$qt_report"
qt_for_windows=$(tail -n 1 "$qt_output")
rm -f "$qt_output" "$qt_report"

# Both Windows programs and their tests, cross-built with mingw-w64, run under Wine.
cmake -S "$root" -B "$root/build-windows" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${cached[@]}" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DZELVAR_BUILD_GUI=ON \
    -DCMAKE_PREFIX_PATH="$qt_for_windows" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DZELVAR_DISPLAY_TESTS=OFF >/dev/null
cmake --build "$root/build-windows" -j"$jobs"

# A Wine prefix of the build's own, made once.
export WINEPREFIX="$root/build-windows/wine" WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1
fi
echo "== Windows unit and widget tests under Wine"
ctest --test-dir "$root/build-windows" --output-on-failure -j"$jobs" || status=1
echo "== Windows end-to-end tests under Wine"
ctest --test-dir "$root/build" -L wine --output-on-failure || status=1
exit $status

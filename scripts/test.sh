#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests (also under AddressSanitizer and
# UndefinedBehaviorSanitizer) and the end-to-end tests on a private virtual X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/install-deps.sh"

# Both Windows programs and their tests, cross-built with mingw-w64 against a Qt for Windows
# built once per machine from Debian's source (the first run builds it), run under Wine.
qt_for_windows=$("$root/scripts/build-windows-qt.sh")
cmake -S "$root" -B "$root/build-windows" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" -DZELVAR_BUILD_GUI=ON \
    -DCMAKE_PREFIX_PATH="$qt_for_windows" -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DZELVAR_DISPLAY_TESTS=OFF >/dev/null
cmake --build "$root/build-windows" -j"$jobs"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELVAR_WINDOWS_BUILD_DIR="$root/build-windows" >/dev/null
cmake --build "$root/build" -j"$jobs"

cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DZELVAR_SANITIZE=ON \
    -DZELVAR_DISPLAY_TESTS=OFF -DZELVAR_BUILD_GUI=ON >/dev/null
cmake --build "$root/build-asan" -j"$jobs"

# The fuzz targets, built with clang and libFuzzer; each runs for a few seconds below.
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZELVAR_FUZZ=ON -DZELVAR_FUZZ_SECONDS=5 >/dev/null
cmake --build "$root/build-fuzz" -j"$jobs"

source "$root/scripts/start-xvfb.sh"
echo "Testing on virtual display $DISPLAY"

# A Wine prefix of the build's own, made once.
export WINEPREFIX="$root/build-windows/wine" WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot --init >/dev/null 2>&1
fi

status=0
echo "== Windows unit tests under Wine"
ctest --test-dir "$root/build-windows" --output-on-failure -j"$jobs" || status=1
echo "== unit and widget tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$root/build-asan" -L "unit|gui" --output-on-failure \
    -j"$jobs" || status=1
echo "== fuzz targets"
ctest --test-dir "$root/build-fuzz" --output-on-failure -j"$jobs" || status=1
echo "== all tests"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs" || status=1
exit $status

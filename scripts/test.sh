#!/usr/bin/env bash
# Builds everything and runs every test: the unit tests (also under AddressSanitizer and
# UndefinedBehaviorSanitizer) and the end-to-end tests on a private virtual X display.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$jobs"

cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DZELVAR_SANITIZE=ON \
    -DZELVAR_DISPLAY_TESTS=OFF -DZELVAR_BUILD_GUI=OFF >/dev/null
cmake --build "$root/build-asan" -j"$jobs"

source "$root/scripts/start-xvfb.sh"
echo "Testing on virtual display $DISPLAY"

status=0
echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ASAN_OPTIONS=detect_leaks=1 ctest --test-dir "$root/build-asan" -L unit --output-on-failure \
    -j"$jobs" || status=1
echo "== all tests"
ctest --test-dir "$root/build" --output-on-failure -j"$jobs" || status=1
exit $status

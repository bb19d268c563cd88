#!/usr/bin/env bash
# Builds the programs and runs the listener from the runnable folder, with the hotkey given as
# the first argument ("ctrl + alt + s" when none is given). Without a display it starts a
# virtual one and says so.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
hotkey=${1:-"ctrl + alt + s"}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELVAR_BUILD_TESTS=OFF \
    >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target quorvel

if [ -z "${DISPLAY:-}" ]; then
    source "$root/scripts/start-xvfb.sh"
    echo "No display was set: running on the virtual display $DISPLAY"
fi
cd "$root/build/app"
echo "Press $hotkey in any window to type ß; Ctrl+C here ends the listener."
./quorvel "$hotkey"
